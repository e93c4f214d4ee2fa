#include "platform/program_start.h"

namespace platform {

std::vector<std::string> programArguments(int argc, char** argv) { return {argv, argv + argc}; }

// A Linux program always has the streams its parent gave it.
void useParentConsole() {}

// The desktop window names its application itself (the GTK host sets the program class from
// WindowOptions::appId); nothing process-wide to set.
void setAppId(const std::string&) {}

// Linux streams never translate bytes.
void useBinaryStandardStreams() {}

}  // namespace platform
