/*
 * Resolves one source against a destination in steps that stop at the first failure, so after
 * false the item may be half filled and is not to be used.
 */
#include "fs/paste_item.h"

#include "fs/path_parts.h"
#include "platform/paths.h"

bool preparePasteItem(const std::string& given, const std::string& destination, PasteItem& item) {
    // "C:\a\b\.." names the folder C:\a: its own name is "a", never "..".
    const std::string source = platform::cleanPath(given);
    item.name = lastElement(source);
    if (item.name.empty() || item.name == "." || item.name == "..") return false;
    auto from = platform::toNativePath(source), dest = platform::toNativePath(destination),
         to = platform::toNativePath(platform::joinPath(destination, item.name));
    if (!from || !dest || !to) return false;
    item.from = *from;
    item.dest = *dest;
    item.to = *to;
    auto src = platform::itemStatus(item.from, platform::FollowLinks::No);
    if (!src) return false;
    item.src = *src;
    auto parent = platform::toNativePath(parentFolder(source));
    // The item is usable without a known parent; besideItself then keeps its default, false.
    if (!parent) return true;
    // Folders are compared by id with links followed, so another spelling of the same folder still
    // matches.
    auto p = platform::itemStatus(*parent, platform::FollowLinks::Yes);
    auto d = platform::itemStatus(item.dest, platform::FollowLinks::Yes);
    item.besideItself = p && d && p->id == d->id;
    return true;
}
