// The desktop window of the Windows build is still to come (a WebView2 host). Until then the page
// opens in the user's web browser, and the program ends once no page has been connected for a
// while, as a window's program ends with its window.
#include "host/web_host.h"

std::unique_ptr<WebHost> makeDesktopHost() { return makeBrowserHost(0, true, true); }
