#pragma once
// Reading a whole folder with the status of every entry, in as few system calls as the platform
// allows.
#include <string>
#include <vector>

#include "platform/attributes.h"

namespace platform {

struct FolderItem {
    std::string name;
    FileInfo info;
};

// Every entry of the native folder except "." and "..", in the order the file system returns
// them, each described as itself (links not followed). Entries whose status can no longer be read
// (removed in between) are left out, and so are names that have no Windows form. False, with `out`
// emptied, when the folder cannot be read completely (missing, denied, not a folder).
bool scanFolder(const std::string& nativeFolder, std::vector<FolderItem>& out);

}  // namespace platform
