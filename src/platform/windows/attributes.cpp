#include "platform/attributes.h"

#include "platform/windows/find_entries.h"
#include "platform/windows/item_record.h"

namespace platform {

// Described as a listing describes the entry: a link as itself (a directory link as a folder that
// is a reparse point), or with FollowLinks::Yes what it points to. A reparse point that is no link
// keeps its length.
Result<FileInfo> fileInfo(const NativePath& path, FollowLinks follow) {
    auto r = win::readItemRecord(path.text(), follow == FollowLinks::Yes);
    if (!r) return r.error();
    FileInfo f = win::fileInfoOf(r->info, r->reparseTag);
    if (follow == FollowLinks::No && (f.attributes & kAttrReparsePoint)) f.size = 0;
    return f;
}

}  // namespace platform
