#pragma once
// The Windows side of the tree walk (platform/tree_walk.h): entries as FindFirstFileExW gives them,
// its attributes and reparse tag (dwReserved0) deciding what is entered. Only a folder that is no
// reparse point is entered; every reparse point (directory or file link, junction, volume mount
// point, cloud placeholder, a tag unknown here) is one entry, removed as itself. The readings and
// removals are given, so that the decisions can be checked over any listing.
#include <windows.h>

#include <functional>
#include <string>
#include <system_error>

#include "platform/result.h"
#include "platform/tree_walk.h"

namespace platform::win {

// The walk's view of one listed entry.
walk::Entry treeEntryOf(const WIN32_FIND_DATAW& d);

// The call that removes an entry of these attributes as itself: a folder, a directory link or a
// junction with RemoveDirectoryW, anything else (a file link too) with DeleteFileW.
enum class RemoveCall { RemoveDirectory, DeleteFile };
RemoveCall removeCallFor(DWORD attributes);

// Describes the item at a native path as itself (FindFirstFileExW on the path).
using FindOne = std::function<Result<WIN32_FIND_DATAW>(const std::string& path)>;
// Lists a folder as forEachEntry does.
using FindAll = std::function<std::error_code(const std::string& folder,
                                              const std::function<void(const WIN32_FIND_DATAW&)>& each)>;
// Removes one entry with the given call; `attributes` are the entry's own.
using RemoveOne = std::function<Status(const std::string& path, RemoveCall call, DWORD attributes)>;

walk::System treeSystem(FindOne findOne, FindAll findAll, RemoveOne removeOne);

}  // namespace platform::win
