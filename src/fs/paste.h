#pragma once
// Copy and move of the page's paste. Paths are Windows-form (see platform/paths.h).
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/copy.h"

#include "util/emit.h"

// Copies a file, a symbolic link (as a link with the same target text, never what it points to)
// or a whole folder (recursive, links inside copied as links; an existing folder of that name
// receives the tree merged into it). The first error stops.
platform::Status copyPath(const platform::NativePath& source, const platform::NativePath& target);

// What a paste does with its sources.
enum class PasteOperation { Copy, Cut };

// The answer of the conflict prompt for one source.
enum class PasteDecision { Replace, Skip, KeepBoth };
using PasteDecisions = std::map<std::string, PasteDecision>;  // by source path as given

// Copies (Copy) or moves (Cut) every source into `destination`, under
// its own name, and answers how many succeeded. A same-named item there is overwritten (a folder
// merged into). A move is a rename, or across volumes a copy that deletes the source only after
// the copy completed. A copy into the folder the source is in gets the name "name - Copy.ext"
// (then "name - Copy (2).ext", ...); a move there changes nothing and is not counted. An item is
// never copied or moved onto itself otherwise, nor a folder into itself or one of its
// sub-folders: such items fail and are left as they were. After a Cut `emptyClipboard` is
// called, whatever the count.
// A drive root or the home folder is never moved away: for a Cut it is left out, not counted,
// and reported with an "error_toast" through `e`.
int64_t pasteFiles(const std::vector<std::string>& sources, PasteOperation operation, const std::string& destination,
                   const std::function<void()>& emptyClipboard, const util::Emitter& e = {});

// The same paste, except that nothing in the destination is replaced without the user's word.
// `decisions` map a source path to its answer for the sources whose name is taken in the
// destination (see pasteConflicts):
// - Replace: the existing item gives way to the source, as in Windows Explorer: a folder
//   onto a folder merges the two (same-named items inside replaced, links in the way replaced,
//   never followed), any other pair is replaced whole. The source is first complete beside it,
//   so a failed copy leaves the old item as it was, and a merge is all or nothing.
// - KeepBoth: the source gets the first free name "name (2).ext", "name (3).ext", ...
// - Skip, or no decision: the source is left alone and not counted.
// A copy is put together under a hidden staging name and appears only when complete. The answer
// counts the items pasted (replaced and kept-both ones included).
int64_t pasteFilesResolved(const std::vector<std::string>& sources, PasteOperation operation,
                           const std::string& destination, const PasteDecisions& decisions,
                           const std::function<void()>& emptyClipboard, const util::Emitter& e = {});

// JSON text of an array with one object per source whose own name is already taken in
// `destination` (by an item there, or by an earlier source of the list), in list order:
// "source" (the path as given), "name", "is_dir", "size" (bytes, 0 for a folder), "modified"
// (seconds since 1970), and "target_is_dir", "target_size", "target_modified" for the item in
// the way. Sources that do not exist and sources pasted into their own folder (which get a
// " - Copy" name) are not conflicts.
std::string pasteConflicts(const std::vector<std::string>& sources, const std::string& destination);

// What a paste run in the background is told along the way, and how it is stopped.
struct PasteHooks {
    platform::CopyProgress bytes;                              // file bytes copied; false stops
    std::function<void(const std::string& name)> fileStarted;  // a file or link is being copied
    std::function<void()> fileDone;                            // ... and is complete
    std::function<bool()> stopped;                             // true once the run is cancelled
    // The item now stands under this new name of its own in the destination (not told for an
    // item that replaced or merged into one there).
    std::function<void(const std::string& name)> placed;
    // Copies a link as a link; platform::copyLink when not set. Where it answers not_supported or
    // operation_not_permitted, what the link points to is copied in its place.
    std::function<platform::Status(const platform::NativePath& link, const platform::NativePath& target)> copyLink;
};

enum class PasteOutcome { Pasted, Skipped, Failed, Stopped };

// One source of a paste as pasteFilesResolved pastes it (a drive root or the home folder is not
// moved: Failed). Stopped when `hooks` stopped it midway: like a failed copy, nothing of the item
// is left in the destination and the source is as it was.
PasteOutcome pasteResolvedItem(const std::string& source, bool move, const std::string& destination,
                               const PasteDecisions& decisions, const PasteHooks& hooks);
