#include "fs/paste.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "fs/paste_item.h"
#include "fs/paste_names.h"
#include "fs/paste_staging.h"
#include "fs/protected_paths.h"
#include "platform/copy.h"
#include "platform/folder_scan.h"
#include "platform/item_status.h"
#include "platform/paths.h"
#include "platform/tree.h"
#include "util/notices.h"

namespace {

using platform::FollowLinks;
using platform::ItemType;
using platform::NativePath;
using platform::Status;

const PasteHooks kNoHooks;

// More numbered names than anyone keeps side by side; past it the item fails.
constexpr int kMaxNumberedNames = 10000;

// Creates the target folder (and missing ones above it); an existing folder is merged into, but
// never one reached through a link, which could lead the copy anywhere, the source included.
// Answers the folder's identity.
platform::Result<platform::FileId> makeTargetFolder(const NativePath& target) {
    if (Status made = platform::createFolders(target); !made) return made.error();
    auto st = platform::itemStatus(target, FollowLinks::No);
    if (!st) return st.error();
    if (st->type != ItemType::Folder) return std::errc::not_a_directory;
    return st->id;
}

struct FileIdLess {
    bool operator()(const platform::FileId& a, const platform::FileId& b) const {
        return a.volume != b.volume ? a.volume < b.volume : a.index < b.index;
    }
};

// One copy of a tree as it runs: the hooks, the folders it is inside of and the folders it made
// (by identity), so that a way back into a folder being copied, or into the copy itself (a link
// followed, a bind mount), is not taken: the copy always ends.
struct CopyRun {
    const PasteHooks& h;
    std::vector<platform::FileId> inside;
    std::set<platform::FileId, FileIdLess> made;
};

Status copyDir(CopyRun& run, const NativePath& source, const NativePath& target);

// Where the system cannot make a link (Windows without the privilege for symbolic links, or a
// junction; a file system without links), the link is copied as what it points to, as Windows
// Explorer does: a file link as a copy of the file, a folder link as a folder holding a copy of
// the folder. A link that leads nowhere, or back into a folder being copied, is left out: a link
// never fails the copy of the folder holding it.
Status copyLinkedItem(CopyRun& run, const NativePath& source, const NativePath& target) {
    auto st = platform::itemStatus(source, FollowLinks::Yes);
    if (!st) return {};
    if (st->type == ItemType::Folder) return copyDir(run, source, target);
    if (st->type != ItemType::File) return {};
    return platform::copyFileContents(source, target, run.h.bytes);
}

bool cannotMakeLink(const Status& made) {
    return made.error() == std::errc::not_supported || made.error() == std::errc::operation_not_permitted;
}

// Copies one item as itself: a folder with its tree, a link as a link, a file's contents.
Status copyEntry(CopyRun& run, const NativePath& source, const NativePath& target, ItemType type) {
    const PasteHooks& h = run.h;
    if (h.stopped && h.stopped()) return std::errc::operation_canceled;
    if (type == ItemType::Folder) return copyDir(run, source, target);
    if (h.fileStarted) h.fileStarted(source.name());
    Status done;
    if (type == ItemType::Link) {
        done = h.copyLink ? h.copyLink(source, target) : platform::copyLink(source, target);
        if (cannotMakeLink(done)) done = copyLinkedItem(run, source, target);
    } else {
        done = platform::copyFileContents(source, target, h.bytes);
    }
    if (done && h.fileDone) h.fileDone();
    return done;
}

Status copyEntry(const NativePath& source, const NativePath& target, ItemType type, const PasteHooks& h) {
    CopyRun run{h, {}, {}};
    return copyEntry(run, source, target, type);
}

// The names of a folder's entries (each with its own type), in byte order.
platform::Result<std::vector<platform::FolderEntry>> sortedEntries(const NativePath& folder) {
    auto entries = platform::folderEntries(folder);
    if (entries)
        std::sort(entries->begin(), entries->end(),
                  [](const platform::FolderEntry& a, const platform::FolderEntry& b) { return a.name < b.name; });
    return entries;
}

Status copyDir(CopyRun& run, const NativePath& source, const NativePath& target) {
    auto self = platform::itemStatus(source, FollowLinks::Yes);
    if (!self) return self.error();
    if (std::find(run.inside.begin(), run.inside.end(), self->id) != run.inside.end() || run.made.count(self->id))
        return {};
    auto made = makeTargetFolder(target);
    if (!made) return made.error();
    run.made.insert(*made);
    auto entries = sortedEntries(source);
    if (!entries) return entries.error();
    run.inside.push_back(self->id);
    for (const auto& e : *entries) {
        Status done = copyEntry(run, source / e.name, target / e.name, e.type);
        if (!done) return done;
    }
    run.inside.pop_back();
    return {};
}

// True when the name `target` is the source itself under another path: a link or a hard link
// to it.
bool targetIsSource(const PasteItem& it) {
    auto st = platform::itemStatus(it.to, FollowLinks::Yes);
    return st && st->id == it.src.id;
}

// True when the source is a folder that holds the destination folder (also through links).
bool folderHoldsDestination(const PasteItem& it) {
    if (!isFolder(it.src)) return false;
    auto real = platform::realPath(it.dest);
    if (!real) return false;  // no destination: the copy fails on its own
    for (NativePath p = *real;;) {
        auto st = platform::itemStatus(p, FollowLinks::Yes);
        if (st && st->id == it.src.id) return true;
        NativePath up = p.parent();
        if (up == p) return false;
        p = std::move(up);
    }
}

bool exists(const NativePath& path) { return platform::itemExists(path, FollowLinks::No); }

// Removes an item with everything below it, as far as it can; what it points to never.
void discard(const NativePath& path) {
    platform::ignoreFailure(platform::removeTree(path), "what cannot be removed stays where the user sees it");
}

// Takes one step of a failed paste back as far as it can: the paste is reported failed already,
// and an item that cannot move back keeps the name it has.
void moveBack(const NativePath& from, const NativePath& to) {
    platform::ignoreFailure(platform::renameOver(from, to), "the paste is reported failed already");
}

// A whole copy of the source under a staging name in the destination; empty when the copy failed
// (nothing of it is left behind).
NativePath stagedCopy(const PasteItem& it, const PasteHooks& h) {
    NativePath staged = stagingName(it.dest);
    if (copyEntry(it.from, staged, it.src.type, h)) return staged;
    discard(staged);
    return {};
}

// Puts the item under the first free name of `nameAt(0..tries-1)` in the destination; nothing
// there is ever replaced. A copy is made whole under a staging name first, so a failed copy
// leaves nothing; a move is a rename, or across volumes such a copy followed by deleting the source.
template <typename NameAt>
bool placeUnderFreeName(const PasteItem& it, bool move, int tries, NameAt nameAt, const PasteHooks& h) {
    Status done = std::errc::cross_device_link;
    if (move) {
        for (int i = 0; i < tries; ++i) {
            std::string name = nameAt(i);
            done = platform::renameNoReplace(it.from, it.dest / name);
            if (done) {
                if (h.placed) h.placed(name);
                return true;
            }
            if (done.error() != std::errc::file_exists) break;
        }
        if (done.error() != std::errc::cross_device_link) return false;
    }
    NativePath staged = stagedCopy(it, h);
    if (staged.empty()) return false;
    for (int i = 0; i < tries; ++i) {
        std::string name = nameAt(i);
        done = platform::renameNoReplace(staged, it.dest / name);
        if (done) {
            if (move) discard(it.from);
            if (h.placed) h.placed(name);
            return true;
        }
        if (done.error() != std::errc::file_exists) break;
    }
    discard(staged);
    return false;
}

bool isRealFolder(const NativePath& path) { return platform::isFolderAt(path, FollowLinks::No); }

// What a merge did, step by step, so that a merge that breaks off can be taken back whole.
struct MergeStep {
    NativePath from;   // where the new item was, inside the staged tree
    NativePath to;     // where it went, inside the existing folder
    NativePath aside;  // where the item it replaced waits (empty when it replaced nothing)
};

// Moves the staged tree `staged` into the existing folder `target`: items of new names are
// renamed in, folders present in both are merged, other items of the same name are replaced
// (the old one waits under a staging name in `dest` until the whole merge succeeded). Nothing
// is followed through a link: a link in the way is replaced like a file. False on the first
// failed rename; `steps` then says what to undo.
bool mergeTree(const NativePath& staged, const NativePath& target, const NativePath& dest,
               std::vector<MergeStep>& steps) {
    auto entries = sortedEntries(staged);
    if (!entries) return false;
    for (const auto& e : *entries) {
        NativePath from = staged / e.name, to = target / e.name;
        if (!exists(to)) {
            if (!platform::renameNoReplace(from, to)) return false;
            steps.push_back({from, to, {}});
        } else if (isRealFolder(from) && isRealFolder(to)) {
            if (!mergeTree(from, to, dest, steps)) return false;
        } else {
            NativePath aside = keptName(dest, e.name);
            if (!platform::renameOver(to, aside)) return false;
            if (!platform::renameOver(from, to)) {
                moveBack(aside, to);
                return false;
            }
            steps.push_back({from, to, aside});
        }
    }
    return true;
}

// Merges the staged tree into the existing folder all or nothing: after a failure every step
// is taken back, newest first, and the staged tree is whole again.
bool mergeStaged(const NativePath& staged, const NativePath& target, const NativePath& dest) {
    std::vector<MergeStep> steps;
    if (mergeTree(staged, target, dest, steps)) {
        for (const auto& s : steps)
            if (!s.aside.empty()) discard(s.aside);
        return true;
    }
    for (auto s = steps.rbegin(); s != steps.rend(); ++s) {
        moveBack(s->to, s->from);
        if (!s->aside.empty()) moveBack(s->aside, s->to);
    }
    return false;
}

// Replaces the item of the same name in the destination with the source, as Windows Explorer
// does: a folder onto a folder merges the two (same-named items inside are replaced, others
// kept); any other pair replaces the old item whole. The source is first complete beside it
// (moved, or copied under a staging name), so a failed copy leaves the old item as it was; the
// old item, or what the merge replaces of it, is deleted only after the new one took its place.
bool replaceExisting(const PasteItem& it, bool move, const PasteHooks& h) {
    NativePath staged;
    bool renamed = false;
    if (move) {
        staged = keptName(it.dest, it.name);
        Status done = platform::renameNoReplace(it.from, staged);
        if (done) renamed = true;
        else if (done.error() != std::errc::cross_device_link) return false;
    }
    if (!renamed) {
        staged = stagedCopy(it, h);
        if (staged.empty()) return false;
    }
    auto undo = [&] {
        if (renamed) moveBack(staged, it.from);
        else discard(staged);
        return false;
    };
    auto oldStatus = platform::itemStatus(it.to, FollowLinks::No);
    if (!oldStatus) return undo();
    const platform::ItemStatus& old = *oldStatus;
    if (isFolder(old) && isFolder(it.src)) {
        if (!mergeStaged(staged, it.to, it.dest)) return undo();
        discard(staged);  // the folders left empty by the merge
    } else if (!isFolder(old) && !isFolder(it.src)) {
        if (!platform::renameOver(staged, it.to)) return undo();
    } else {
        NativePath aside = keptName(it.dest, it.name);
        if (!platform::renameOver(it.to, aside)) return undo();
        if (!platform::renameOver(staged, it.to)) {
            moveBack(aside, it.to);
            return undo();
        }
        discard(aside);
    }
    if (move && !renamed) discard(it.from);
    return true;
}

// A copy pasted into the folder it came from: "name - Copy.ext", then "name - Copy (2).ext", ...
bool copyBeside(const PasteItem& it, const PasteHooks& h = kNoHooks) {
    const bool folder = isFolder(it.src);
    return placeUnderFreeName(
        it, false, kMaxNumberedNames, [&](int n) { return copyBesideName(it.name, folder, n); }, h);
}

bool pasteOne(const std::string& source, bool move, const std::string& destination) {
    PasteItem it;
    if (!preparePasteItem(source, destination, it)) return false;
    if (it.besideItself) return !move && copyBeside(it);
    if (targetIsSource(it) || folderHoldsDestination(it)) return false;
    if (!move) return copyPath(it.from, it.to).ok();
    if (platform::renameOver(it.from, it.to)) return true;
    if (!copyPath(it.from, it.to)) return false;
    discard(it.from);  // the item counts as moved even if this fails
    return true;
}

using Decision = PasteDecision;

PasteOutcome pasteResolvedOne(const std::string& source, bool move, const std::string& destination,
                              const PasteDecisions& decisions, const PasteHooks& h) {
    PasteItem it;
    if (!preparePasteItem(source, destination, it)) return PasteOutcome::Failed;
    if (it.besideItself) {
        if (move) return PasteOutcome::Skipped;
        return copyBeside(it, h) ? PasteOutcome::Pasted : PasteOutcome::Failed;
    }
    if (folderHoldsDestination(it)) return PasteOutcome::Failed;
    if (!exists(it.to))
        return placeUnderFreeName(it, move, 1, [&](int) { return it.name; }, h) ? PasteOutcome::Pasted
                                                                                : PasteOutcome::Failed;
    // Without a decision (the name was taken after the page asked) the item is left alone.
    auto found = decisions.find(source);
    Decision d = found == decisions.end() ? Decision::Skip : found->second;
    bool done;
    if (d == Decision::KeepBoth) {
        const bool folder = isFolder(it.src);
        done = placeUnderFreeName(
            it, move, kMaxNumberedNames, [&](int n) { return keepBothName(it.name, folder, n); }, h);
    } else if (d == Decision::Skip) {
        return PasteOutcome::Skipped;
    } else if (targetIsSource(it)) {
        // Replacing a link to the source, or a hard link of it, would move or copy the item onto itself.
        return PasteOutcome::Failed;
    } else {
        done = replaceExisting(it, move, h);
    }
    return done ? PasteOutcome::Pasted : PasteOutcome::Failed;
}

}  // namespace

platform::Status copyPath(const NativePath& source, const NativePath& target) {
    auto st = platform::itemStatus(source, FollowLinks::No);
    if (!st) return st.error();
    return copyEntry(source, target, st->type, kNoHooks);
}

// A move of a drive root or the home folder would empty it: refused with a toast.
static bool refusedMove(const std::string& source, bool move, const util::Emitter& e) {
    if (!move || !isProtectedFolder(source)) return false;
    util::tell(e, util::Notice::ProtectedFromMove, {source});
    return true;
}

int64_t pasteFiles(const std::vector<std::string>& sources, PasteOperation operation, const std::string& destination,
                   const std::function<void()>& emptyClipboard, const util::Emitter& e) {
    const bool move = operation == PasteOperation::Cut;
    StagingScope staging(destination);
    int64_t count = 0;
    for (const auto& s : sources)
        if (!refusedMove(s, move, e) && pasteOne(s, move, destination)) ++count;
    if (move && emptyClipboard) emptyClipboard();
    return count;
}

int64_t pasteFilesResolved(const std::vector<std::string>& sources, PasteOperation operation,
                           const std::string& destination, const PasteDecisions& decisions,
                           const std::function<void()>& emptyClipboard, const util::Emitter& e) {
    const bool move = operation == PasteOperation::Cut;
    StagingScope staging(destination);
    int64_t count = 0;
    for (const auto& s : sources)
        if (!refusedMove(s, move, e) &&
            pasteResolvedOne(s, move, destination, decisions, kNoHooks) == PasteOutcome::Pasted)
            ++count;
    if (move && emptyClipboard) emptyClipboard();
    return count;
}

PasteOutcome pasteResolvedItem(const std::string& source, bool move, const std::string& destination,
                               const PasteDecisions& decisions, const PasteHooks& hooks) {
    if (move && isProtectedFolder(source)) return PasteOutcome::Failed;
    StagingScope staging(destination);
    PasteOutcome out = pasteResolvedOne(source, move, destination, decisions, hooks);
    if (out == PasteOutcome::Failed && hooks.stopped && hooks.stopped()) return PasteOutcome::Stopped;
    return out;
}
