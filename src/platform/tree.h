#pragma once
// Work on whole trees: creating a folder chain, counting and removing everything below a path.
// A walk never enters a link: a symbolic link (on Windows every reparse point: directory and file
// links, junctions, volume mount points, cloud placeholders) is met as one entry of its own and
// removed as itself, so that what it points to is never counted nor deleted.
#include <cstdint>
#include <functional>

#include "platform/native_path.h"
#include "platform/result.h"

namespace platform {

// Creates the native folder and every missing folder above it; a folder that is already there
// is accepted (file_exists when something else has the name).
Status createFolders(const NativePath& folder);
// Creates one new native folder; file_exists when the name is taken (a folder or anything else).
Status createFolder(const NativePath& folder);

struct TreeCount {
    uint64_t bytes = 0;  // the lengths of the files
    uint64_t items = 0;  // files, links and other entries; folders are not counted
};

// Counts what is at and below a native path without entering a link. What cannot be read is
// left out, so the figures are lower bounds. When `stop` answers true (asked between entries)
// the count ends with what it found so far.
TreeCount countTree(const NativePath& root, const std::function<bool()>& stop = {});

struct RemoveHooks {
    std::function<bool()> stop;        // asked between entries: true ends the removal
    std::function<void()> removed;     // told after each entry but a folder is gone
};

// Permanently removes a native path with everything below it, never entering a link (a link is
// removed as itself). Goes on past an entry it cannot remove and answers the first error; what
// could not be removed stays, and so do the folders holding it. Nothing there is success.
// operation_canceled when `stop` ended it.
Status removeTree(const NativePath& root, const RemoveHooks& hooks = {});

}  // namespace platform
