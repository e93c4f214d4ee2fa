#pragma once
// The user's trash (the freedesktop Trash: the home trash, and $topdir/.Trash-$uid for items on
// other mounts).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/result.h"

namespace platform {

// Moves one native path (a relative one denotes the path under the current folder) to the
// trash. False when the trash refuses it (missing, no trash on that mount, ...).
bool moveToTrash(const std::string& nativePath);

// Removes everything from every trash the user owns: the home trash and the user's trash on each
// mounted volume. True when every trash found was cleared (an empty trash counts as cleared).
bool emptyTrash();

// Every trash folder the user may have: the home trash ($XDG_DATA_HOME/Trash) first, then
// $topdir/.Trash-$uid and $topdir/.Trash/$uid of each mounted volume (present or not).
std::vector<std::string> userTrashFolders();

// One item in a trash, as its "info/NAME.trashinfo" describes it.
struct TrashItem {
    std::string id;            // the item's native path in the trash's "files" folder
    std::string name;          // its original name (the last part of originalPath)
    std::string originalPath;  // native absolute path it was deleted from
    int64_t deletedAt = 0;     // deletion time, seconds since 1970 (the info's local time)
    int64_t size = 0;          // bytes; a folder's is everything inside it
    bool isDir = false;
};

// Every item of every trash the user can see, trash by trash, in name order within one trash.
// Items whose info cannot be read, or that have no info or no file, are left out.
std::vector<TrashItem> listTrashItems();

// The item `id` names, read afresh; false when `id` is not an item of one of the user's
// trashes (any other path, a name with a separator, "." or "..", no info file).
bool findTrashItem(const std::string& id, TrashItem& out);

// Moves the trashed item `id` to the native path `target` without replacing anything there
// (file_exists when the name is taken), creating the target's missing parent folders, then
// removes its info file. invalid_argument when `id` is no trash item.
Status restoreTrashItem(const std::string& id, const std::string& target);

// Removes the trashed item `id` (a folder with everything inside it) and its info file. False
// when `id` is no trash item or it could not be removed completely.
bool deleteTrashItem(const std::string& id);

}  // namespace platform
