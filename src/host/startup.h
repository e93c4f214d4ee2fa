#pragma once
#include <string>
#include <vector>

struct HostOptions {
    bool serve = false;  // browser mode
    int port = 0;        // browser mode listening port, 0 for any
    bool endWithPage = false;  // browser mode: end when no page is connected any more
    bool help = false;   // "--help", "-h" or "/?": print helpText() and end
    std::string windowMark;  // "--window-mark=PATH": removed when the page first initializes (window_launches.h)
    bool framed = false;  // browser mode over the WebView2 window's message frames
    std::vector<std::string> pageArgs;  // every argument that is not a host option, in order
};

// "--serve", "--serve=PORT", "--serve-framed", "--end-with-page" and "--window-mark=PATH" are the host's; "--" ends the host's options
// (every argument after it goes to the page, even one that looks like an option); every other
// argument goes to the page unchanged.
HostOptions parseCommandLine(int argc, const char* const* argv);

// What "--help" prints: how to start the program and its options.
std::string helpText();

// "window._pendingArgs = [...];"
std::string pendingArgsScript(const std::vector<std::string>& args);

// Runs the program; returns only after the window has closed.
int runApp(const HostOptions& opts);
