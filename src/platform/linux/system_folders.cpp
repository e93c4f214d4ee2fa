#include "platform/system_folders.h"

#include "platform/paths.h"

namespace platform {
// The kernel's and the devices' file systems, and the run-time folder of sockets and locks.
std::vector<std::string> systemFolders() {
    std::vector<std::string> out;
    for (const char* native : {"/proc", "/sys", "/dev", "/run"}) out.push_back(toWindows(std::string_view(native)));
    return out;
}
}  // namespace platform
