#pragma once
// Deleting items to the trash or permanently. Paths are Windows-form (see platform/paths.h).
#include <functional>
#include <string>
#include <vector>

#include "fs/relist.h"
#include "util/emit.h"

// Deletes every path of the list and answers how many were deleted. To the trash: the whole list
// in one go, and when any item is refused, each refused item once more on its own. Permanently:
// each path with everything inside it; a path that does not exist counts as deleted. When the
// count is above 0, `forget` is called for every path of the request, in order. Then the folder of
// the first path is shown again. An empty list answers 0 and shows nothing. A drive root or the
// home folder is never deleted: it is left out, not counted, and reported with an "error_toast".
// A relative path names nothing and is not counted.
int64_t deletePaths(const std::vector<std::string>& given, bool permanent, const util::Emitter& e,
                    const Relist& relist, const std::function<void(const std::string& path)>& forget);

// Empties every trash the user owns; true when all were cleared.
bool emptyRecycleBin();
