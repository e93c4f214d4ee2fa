#include "platform/program_start.h"

#include <cstdlib>

namespace platform {

std::vector<std::string> programArguments(int argc, char** argv) { return {argv, argv + argc}; }

// A Linux program always has the streams its parent gave it.
void useParentConsole() {}

void readTimeZoneOnce() {
    // ":" and a file: the zone is read from it once, and a TZ the user set is kept.
    ::setenv("TZ", ":/etc/localtime", 0);
}

// The desktop window names its application itself (the GTK host sets the program class from
// WindowOptions::appId); nothing process-wide to set.
void setAppId(const std::string&) {}

// Linux streams never translate bytes.
void useBinaryStandardStreams() {}

}  // namespace platform
