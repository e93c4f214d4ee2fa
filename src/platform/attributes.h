#pragma once
// What the file system reports about one entry, in the Windows terms the host speaks: a directory
// flag, a length, a last-write time and the file attribute bits.
#include <cstdint>
#include <string>

#include "platform/item_status.h"
#include "platform/result.h"

namespace platform {

enum FileAttribute : uint32_t {
    kAttrReadOnly = 0x1,
    kAttrHidden = 0x2,
    kAttrSystem = 0x4,
    kAttrDirectory = 0x10,
    kAttrArchive = 0x20,
    kAttrReparsePoint = 0x400,  // a link (on Windows a symbolic link or junction; other reparse points are plain)
};

struct FileInfo {
    bool isDir = false;
    int64_t size = 0;        // bytes, as reported (a link: the link itself)
    int64_t mtime = 0;       // last write, whole seconds since 1970-01-01 UTC, rounded down
    uint32_t attributes = 0; // FileAttribute bits
};

// Hidden as listings and searches count it: the attribute bit (on Linux a name starting with ".").
inline bool isHidden(uint32_t attributes) { return (attributes & kAttrHidden) != 0; }

// The entry at a native path: a link described as itself, or with FollowLinks::Yes what it points
// to. A link to a folder described as itself is what Windows reports for a directory link or
// junction: a folder (directory bit, no length) that is also a reparse point, with the link's
// own time; a link to anything else, or to nothing, is not a folder.
Result<FileInfo> fileInfo(const NativePath& path, FollowLinks follow = FollowLinks::No);

}  // namespace platform
