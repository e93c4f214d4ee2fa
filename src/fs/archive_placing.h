#pragma once
// Extraction that replaces nothing unasked: where "Extract here" puts an archive's items, which
// of them would meet existing items, and how the items extracted into a staging folder are
// moved into place with the user's answers. Paths are Windows-form unless native.
#include <cstdint>
#include <string>
#include <vector>

#include "fs/paste.h"
#include "platform/native_path.h"
#include "platform/zip_archive.h"

// True when every entry lies in one top folder, or the archive is one compressed file, which
// "Extract here" then puts beside the archive; any other archive goes into a folder of its own.
bool oneTopFolder(const std::vector<platform::ZipEntry>& entries);

// The conflict list (pasteConflicts' shape) of extracting the entries into `folder`: each file,
// or each folder where a non-folder stands, whose path is taken there; a folder onto a folder
// is merged, so only the items inside it are asked about. "source" and "name" are the item's
// path inside the archive with "\" separators ("Work\notes.txt"): the key of its answer.
std::string extractConflicts(const std::vector<platform::ZipEntry>& entries, const std::string& folder);

struct PlaceCount {
    int64_t placed = 0;
    int64_t skipped = 0;
    int64_t failed = 0;
};

// Moves the items of `staged` into `folder`: folders present in both are merged, every other
// item goes in as the paste does with the answer under its path inside the archive ("replace",
// "skip", "keep_both"). An item without an answer that meets an existing one (its name was
// taken after the question) is kept beside it under "name (2)": nothing is replaced unasked.
PlaceCount placeExtracted(const platform::NativePath& staged, const platform::NativePath& folder,
                          const PasteDecisions& answers);
