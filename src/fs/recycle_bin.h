#pragma once
// The Recycle Bin as the page's own view shows it: the items of every trash the user can see,
// restoring them and deleting them for good. Paths and item ids are Windows-form (see
// platform/paths.h); an id is the item's path inside its trash.
#include <cstdint>
#include <string>
#include <vector>

#include "fs/live_folder.h"
#include "fs/paste.h"
#include "util/emit.h"

// The name folder_changed gives the Recycle Bin while it is watched.
inline constexpr const char* kRecycleBinFolder = "shell:RecycleBinFolder";

// JSON text of the items: [{"id", "name", "original_path", "deleted" (seconds since 1970), "size",
// "is_dir"}, ...], trash by trash; "[]" when there are none. "original_path" is "" for an item
// whose record names no place it may go back to (an unknown location).
std::string listRecycleBin();

// The items of `ids` whose original name is taken now, in the form of the
// paste's conflicts: [{"source" (the id), "name", "is_dir", "size" (0 for a folder), "modified",
// "target_is_dir", "target_size", "target_modified"}, ...]; "[]" when there are none.
std::string restoreConflicts(const std::vector<std::string>& ids);

// Puts each item of `ids` back where it was deleted from, recreating missing
// folders. Where that name is taken now, `decisions` (by id) decide: Replace moves the item in
// the way to the Recycle Bin first, Skip leaves the item in the Recycle Bin, and KeepBoth (also
// the answer for an id without a decision) brings it back under the first free name
// "name (2).ext", "name (3).ext", ...
// Answers how many came back; an item that cannot be restored is named in an "error_toast", and
// so is an item of unknown location, which stays in the Recycle Bin.
int64_t restoreFromRecycleBin(const std::vector<std::string>& ids, const PasteDecisions& decisions,
                              const util::Emitter& e);

// Deletes each item of `ids` for good; answers how many went. Ids that name
// no item of the user's trashes are left alone and not counted.
int64_t deleteFromRecycleBin(const std::vector<std::string>& ids);

// Watches the home trash (where items deleted from the user's own drive go) in place of the folder
// watched before: items arriving or leaving there send folder_changed("shell:RecycleBinFolder").
// False when it cannot be watched (no home trash yet): nothing is watched then.
bool watchRecycleBin(LiveFolder& live, const util::Emitter& e);
