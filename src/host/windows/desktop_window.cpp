// The desktop window of the Windows build: the WebView2 window where the runtime is there. Without
// it (or without the WebView2 SDK at build time) the page opens in the user's web browser, and the
// program ends once no page has been connected for a while, as a window's program ends with its
// window.
#include "host/web_host.h"
#include "host/windows/webview2_window.h"

std::unique_ptr<WebHost> makeDesktopHost() {
#if OSKELI_WEBVIEW2
    std::string why;
    if (auto window = makeWebView2Host(why)) return window;
    tellBrowserModeInstead(why);
#endif
    return makeBrowserHost(0, true, true);
}
