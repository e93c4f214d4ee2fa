#pragma once
#include <string>
#include <vector>

struct HostOptions {
    bool serve = false;  // browser mode
    int port = 0;        // browser mode listening port, 0 for any
    std::vector<std::string> pageArgs;  // every argument that is not a host option, in order
};

// "--serve" and "--serve=PORT" are the host's; every other argument goes to the page unchanged.
HostOptions parseCommandLine(int argc, const char* const* argv);

// "window._pendingArgs = [...];"
std::string pendingArgsScript(const std::vector<std::string>& args);

// Runs the program; returns only after the window has closed.
int runApp(const HostOptions& opts);
