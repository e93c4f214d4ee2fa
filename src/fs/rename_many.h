#pragma once
// Renaming several items at once, all or none. Paths are Windows-form (see platform/paths.h).
#include <string>
#include <vector>

#include "fs/item_edits.h"
#include "fs/relist.h"
#include "util/emit.h"

struct ManyRenameOutcome {
    RenameOutcome outcome = RenameOutcome::Failed;
    std::string name;  // the new name that was refused or taken ("" when none is to blame)
};

// Gives paths[i] the name names[i] in its folder. Either every item gets its new name or none
// does: every name is checked as a single rename checks it (Invalid), a drive root or the home
// folder is refused (Refused, with an "error_toast"), a name another item has, or two items
// would share, is Taken and changes nothing. Names may pass between the items themselves (a
// and b exchanging names). A rename the system refuses half-way is turned back and answers
// Failed. On success every folder concerned is shown again, once.
ManyRenameOutcome renameItems(const std::vector<std::string>& paths, const std::vector<std::string>& names,
                              const util::Emitter& e, const Relist& relist);

// The page's form: {"outcome": "ok" | "taken" | "invalid" | "refused" | "failed", "name": "..."}.
std::string manyRenameText(const ManyRenameOutcome& outcome);
