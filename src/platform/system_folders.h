#pragma once
// Folders of the system that hold no files of the user's and are never indexed: views of the
// kernel and of running processes, which change all the time and can be endless.
#include <string>
#include <vector>

namespace platform {
// Windows-form paths, each left out with everything below it.
std::vector<std::string> systemFolders();
}  // namespace platform
