// The desktop window of the Windows build is still to come (a WebView2 host): until then there is
// none, and start-up serves the page in browser mode.
#include "host/web_host.h"

std::unique_ptr<WebHost> makeGtkHost() { return nullptr; }
