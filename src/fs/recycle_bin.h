#pragma once
// The Recycle Bin as the page's own view shows it: the items of every trash the user can see,
// restoring them and deleting them for good. Paths and item ids are Windows-form (see
// platform/paths.h); an id is the item's path inside its trash.
#include <cstdint>
#include <string>

#include "util/emit.h"

// JSON text of the items: [{"id", "name", "original_path", "deleted" (seconds since 1970), "size",
// "is_dir"}, ...], trash by trash; "[]" when there are none.
std::string listRecycleBin();

// Puts each item of the JSON text array of ids back where it was deleted from, recreating missing
// folders. Where that name is taken now, the item comes back under the first free "Keep both"
// name ("name (2).ext", ...): nothing is ever replaced. Answers how many came back; an item that
// cannot be restored is named in an "error_toast". Text that is not an array of texts answers 0.
int64_t restoreFromRecycleBin(const std::string& idsJson, const util::Emitter& e);

// Deletes each item of the JSON text array of ids for good; answers how many went. Ids that name
// no item of the user's trashes are left alone and not counted.
int64_t deleteFromRecycleBin(const std::string& idsJson);
