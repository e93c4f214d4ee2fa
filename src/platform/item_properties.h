#pragma once
// The facts the properties dialog shows about one item, and the totals of a folder tree.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/native_path.h"
#include "platform/result.h"

namespace platform {

struct ItemProperties {
    bool isDir = false;
    int64_t size = 0;          // bytes
    int64_t modified = 0;      // seconds since 1970-01-01 UTC
    bool hasAccessed = false;  // false where the file system stores no access time (zero)
    int64_t accessed = 0;
    bool hasCreated = false;   // false where the file system keeps no creation (birth) time, or zero
    int64_t created = 0;
    uint32_t attributes = 0;   // FileAttribute bits of platform/attributes.h
};

// The item at a native path, links followed; the attributes judge the name the path gives it.
Result<ItemProperties> itemProperties(const NativePath& path);

struct TreeTotals {
    int64_t bytes = 0;  // sum of the lengths of every non-folder entry below the folder
    int64_t files = 0;  // their number
};

// Walks everything below a native folder without following links; what cannot be read is
// skipped, so the totals are lower bounds. A link given as the folder is not entered either: it
// counts as one entry of its own length.
TreeTotals sumTree(const NativePath& folder);
// The same walk, telling `progress` the totals so far after each folder; when it answers false
// the walk stops and the totals are those found until then.
TreeTotals sumTree(const NativePath& folder, const std::function<bool(const TreeTotals& soFar)>& progress);

}  // namespace platform
