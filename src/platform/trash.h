#pragma once
// The user's trash (the freedesktop Trash: the home trash, and $topdir/.Trash-$uid for items on
// other mounts).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/native_path.h"
#include "platform/result.h"

namespace platform {

// Moves one native path (a relative one denotes the path under the current folder) to the
// trash. Fails when the trash refuses it (missing, no trash on that mount, ...).
Status moveToTrash(const NativePath& path);

// Moves every path of `paths` to the trash, in as few system operations as it can (one for the
// whole list where the system takes a list), and answers for each path on its own, in order. An
// item the trash cannot take (one that would be destroyed instead) is left where it is and
// answered with an error; nothing asked to go to the trash is ever deleted for good.
std::vector<Status> moveAllToTrash(const std::vector<NativePath>& paths);

// Removes everything from every trash the user owns: the home trash and the user's trash on each
// mounted volume. Succeeds when every trash found was cleared (an empty trash counts as cleared),
// else gives the first error met.
Status emptyTrash();

// Every trash folder the user may have: the home trash ($XDG_DATA_HOME/Trash) first, then
// $topdir/.Trash-$uid and $topdir/.Trash/$uid of each mounted volume (present or not).
std::vector<NativePath> userTrashFolders();

// One item in a trash, as its "info/NAME.trashinfo" describes it.
struct TrashItem {
    NativePath id;             // the item's path in the trash's "files" folder
    std::string name;          // its original name (the last part of originalPath)
    NativePath originalPath;   // absolute path it was deleted from; empty when its record names
                               // no place it may go back to (another volume, ".." in the path):
                               // an unknown location
    int64_t deletedAt = 0;     // deletion time, seconds since 1970 (the info's local time)
    int64_t size = 0;          // bytes; a folder's is everything inside it
    bool isDir = false;
};

// Every item of every trash the user can see, trash by trash, in name order within one trash.
// Items whose info cannot be read, or that have no info or no file, are left out.
std::vector<TrashItem> listTrashItems();

// The item `id` names, read afresh; invalid_argument when `id` is not an item of one of the
// user's trashes (any other path, a name with a separator, "." or "..", no info file).
Result<TrashItem> findTrashItem(const NativePath& id);

// Moves the trashed item `id` to the absolute path `target` without replacing anything there
// (file_exists when the name is taken), creating the target's missing parent folders, then
// removes its info file. invalid_argument when `id` is no trash item; operation_not_permitted
// when `target` is not on the volume of the item's trash (the home trash takes any place).
Status restoreTrashItem(const NativePath& id, const NativePath& target);

// Removes the trashed item `id` (a folder with everything inside it) and its info file.
// invalid_argument when `id` is no trash item, else the error that stopped the removal.
Status deleteTrashItem(const NativePath& id);

}  // namespace platform
