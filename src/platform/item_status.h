#pragma once
// What the file system says about one item in its own terms: its kind, length, time and
// identity. For the Windows-terms description the listing shows, see attributes.h.
#include <cstdint>
#include <string>

#include "platform/native_path.h"
#include "platform/result.h"

namespace platform {

// Whether a call looks at a symbolic link (on Windows a reparse point) itself or at its target.
enum class FollowLinks { No, Yes };

enum class ItemType {
    File,
    Folder,
    Link,   // a symbolic link looked at as itself, whatever it points to
    Other,  // a pipe, a device, a socket
};

// Names the same item under every path that reaches it (links, hard links, ".."): its volume and
// its number there, up to 128 bits wide (ReFS numbers items with 128 bits; elsewhere the high half
// is 0). An identity the system could not give (`known` false) is the same as no other, itself
// included, so that two items of unknown identity are never taken for one.
struct FileId {
    uint64_t volume = 0;
    uint64_t index = 0;      // the low 64 bits of the item's number
    uint64_t indexHigh = 0;  // the high 64 bits
    bool known = false;
    bool operator==(const FileId& o) const {
        return known && o.known && volume == o.volume && index == o.index && indexHigh == o.indexHigh;
    }
};

struct ItemStatus {
    ItemType type = ItemType::Other;
    int64_t size = 0;   // bytes as reported (a link looked at as itself: the link's own)
    int64_t mtime = 0;  // last write, whole seconds since 1970-01-01 UTC, rounded down
    FileId id;
};

Result<ItemStatus> itemStatus(const NativePath& path, FollowLinks follow);

// What changes whenever an entry is created in, removed from or renamed in a folder: its last
// write to the system's precision, and where the system keeps one its status change, with its
// identity (a folder put in place of another under the same path differs). Two stamps of the
// same folder are equal while none of its own entries came or went.
struct FolderStamp {
    int64_t writeTime = 0;   // ns since 1970-01-01 UTC, to the system's precision
    int64_t changeTime = 0;  // status change (Linux), creation (Windows), in the system's units
    FileId id;
    bool operator==(const FolderStamp& o) const {
        return writeTime == o.writeTime && changeTime == o.changeTime && id == o.id;
    }
};

// Fails for a path that is not a folder (a link to one is followed).
Result<FolderStamp> folderStamp(const NativePath& folder);

// True when something has that name (a dangling link too, unless links are followed).
inline bool itemExists(const NativePath& path, FollowLinks follow) {
    return itemStatus(path, follow).ok();
}

// True when the path names a folder; with FollowLinks::Yes also a link to one.
inline bool isFolderAt(const NativePath& path, FollowLinks follow) {
    auto st = itemStatus(path, follow);
    return st && st->type == ItemType::Folder;
}

// The absolute path of the item with every link and "." or ".." resolved; fails when some part
// does not exist.
Result<NativePath> realPath(const NativePath& path);

}  // namespace platform
