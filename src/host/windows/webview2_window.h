#pragma once
// The desktop window of the Windows build: a borderless window filled by a WebView2 web view.
#include <memory>
#include <string>

#include "host/web_host.h"

// The window's host with its web view made (still hidden until create()), or nullptr with the
// reason in `why` when the runtime is missing or its environment or web view cannot be made.
std::unique_ptr<WebHost> makeWebView2Host(std::string& why);

// Tells the user once that the page opens in the web browser instead, and why: a line on the
// standard error stream when it goes somewhere (started from a console or with it redirected),
// else a message box that offers the runtime's download page.
void tellBrowserModeInstead(const std::string& why);
