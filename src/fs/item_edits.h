#pragma once
// Renaming and creating single items. Paths are Windows-form (see platform/paths.h).
#include <string>

#include "fs/relist.h"
#include "util/emit.h"

// Renames the item to `newName` in its folder, then shows that folder again. A name that is
// already taken is never replaced: the rename fails and nothing changes. Failures are silent,
// except that a drive root or the home folder is refused with an "error_toast". A name that is
// not one plain item name (see isValidItemName) changes nothing.
void renameFile(const std::string& path, const std::string& newName, const util::Emitter& e, const Relist& relist);

// What a rename came to, for a caller that tells the user why it did not happen.
enum class RenameOutcome { Renamed, Taken, Invalid, Refused, Failed };

// The same rename as renameFile, answering what became of it: Taken when another item has the
// name, Invalid for a name that is not one plain item name, Refused for a drive root or the home
// folder (also announced with an "error_toast"), Failed for anything else. Keeping the item's
// own name counts as Renamed and changes nothing.
RenameOutcome renameItem(const std::string& path, const std::string& newName, const util::Emitter& e,
                         const Relist& relist);

// The page's word for an outcome: "ok", "taken", "invalid", "refused" or "failed".
const char* renameOutcomeText(RenameOutcome outcome);

// Creates the folder `name` in `parent`; false when an item of that name exists, the name is not
// one plain item name (see isValidItemName) or the creation fails. On success shows `parent`
// again.
bool createFolderCheck(const std::string& parent, const std::string& name, const Relist& relist);

// Creates the empty file `name` in `parent`; false when an item of that name exists, the name is
// not one plain item name, or the file cannot be created.
bool createFileCheck(const std::string& parent, const std::string& name, const Relist& relist);

// The bytes of one read of up to 2500 bytes from the start of the file; "" for a missing,
// unreadable or empty file and for a folder. The bytes are not decoded or checked.
std::string readTextFile(const std::string& path);

// The most of a text file a preview shows whole (source code, Markdown, tables).
constexpr size_t kPreviewTextBytes = 512 * 1024;

// The first kPreviewTextBytes of a regular file as text; "" for anything else.
std::string readPreviewText(const std::string& path);
