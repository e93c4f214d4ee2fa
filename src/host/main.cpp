#include <cstdio>

#include "host/startup.h"
#include "platform/program_start.h"

int main(int argc, char** argv) {
    platform::readTimeZoneOnce();
    const std::vector<std::string> args = platform::programArguments(argc, argv);
    std::vector<const char*> argp;
    argp.reserve(args.size());
    for (const auto& a : args) argp.push_back(a.c_str());
    const HostOptions opts = parseCommandLine(static_cast<int>(argp.size()), argp.data());
    if (opts.help) {
        platform::useParentConsole();
        std::fputs(helpText().c_str(), stdout);
        std::fflush(stdout);
        return 0;
    }
    if (opts.serve) platform::useParentConsole();  // browser mode announces its address there
    return runApp(opts);
}
