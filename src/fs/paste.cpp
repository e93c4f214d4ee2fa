#include "fs/paste.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include "fs/paste_item.h"
#include "fs/paste_names.h"
#include "fs/protected_paths.h"
#include "platform/copy.h"
#include "util/json.h"

namespace {

const PasteHooks kNoHooks;

// More numbered names than anyone keeps side by side; past it the item fails.
constexpr int kMaxNumberedNames = 10000;

bool sameItem(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string inFolder(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Creates the target folder (and missing ones above it); an existing folder is merged into, but
// never one reached through a link, which could lead the copy anywhere, the source included.
int makeTargetFolder(const std::string& target) {
    std::error_code ec;
    std::filesystem::create_directories(target, ec);
    if (ec) return ec.value();
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// Makes `target` a symbolic link with the same target text as the link `source`.
int copyLink(const std::string& source, const std::string& target) {
    std::string text(256, '\0');
    for (;;) {
        ssize_t n = ::readlink(source.c_str(), text.data(), text.size());
        if (n < 0) return errno;
        if (static_cast<size_t>(n) < text.size()) {
            text.resize(static_cast<size_t>(n));
            break;
        }
        text.resize(text.size() * 2);
    }
    return ::symlink(text.c_str(), target.c_str()) == 0 ? 0 : errno;
}

int copyDir(const std::string& source, const std::string& target, const PasteHooks& h);

// Copies one item as itself: a folder with its tree, a link as a link, a file's contents.
int copyEntry(const std::string& source, const std::string& target, mode_t type, const PasteHooks& h) {
    if (h.stopped && h.stopped()) return ECANCELED;
    if (S_ISDIR(type)) return copyDir(source, target, h);
    if (h.fileStarted) h.fileStarted(source.substr(source.find_last_of('/') + 1));
    int rc = S_ISLNK(type) ? copyLink(source, target) : platform::copyFileContents(source, target, h.bytes);
    if (rc == 0 && h.fileDone) h.fileDone();
    return rc;
}

int copyDir(const std::string& source, const std::string& target, const PasteHooks& h) {
    if (int rc = makeTargetFolder(target)) return rc;
    DIR* d = ::opendir(source.c_str());
    if (!d) return errno;
    std::vector<std::pair<std::string, mode_t>> entries;  // name, type of the entry itself
    errno = 0;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        mode_t type = e->d_type == DT_DIR ? S_IFDIR : e->d_type == DT_LNK ? S_IFLNK : S_IFREG;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) type = st.st_mode & S_IFMT;
        }
        entries.emplace_back(std::move(name), type);
    }
    int readErr = errno;
    ::closedir(d);
    if (readErr) return readErr;
    std::sort(entries.begin(), entries.end());
    for (const auto& [name, type] : entries)
        if (int rc = copyEntry(source + "/" + name, target + "/" + name, type, h)) return rc;
    return 0;
}

// True when the name `target` is the source itself under another path: a link or a hard link
// to it.
bool targetIsSource(const PasteItem& it) {
    struct stat st;
    return ::stat(it.to.c_str(), &st) == 0 && sameItem(st, it.src);
}

// True when the source is a folder that holds the destination folder (also through links).
bool folderHoldsDestination(const PasteItem& it) {
    if (!isFolder(it.src)) return false;
    char* real = ::realpath(it.dest.c_str(), nullptr);
    if (!real) return false;  // no destination: the copy fails on its own
    std::string p = real;
    std::free(real);
    struct stat st;
    for (;;) {
        if (::stat(p.c_str(), &st) == 0 && sameItem(st, it.src)) return true;
        if (p == "/") return false;
        auto cut = p.find_last_of('/');
        p = cut == 0 ? "/" : p.substr(0, cut);
    }
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

void removeTree(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

// A free hidden name in `folder` where an item is put together before it takes its place.
std::string stagingName(const std::string& folder) {
    for (unsigned n = 0;; ++n) {
        std::string p = inFolder(folder, ".oskeli-paste-" + std::to_string(::getpid()) + "-" + std::to_string(n));
        if (!exists(p)) return p;
    }
}

// A whole copy of the source under a staging name in the destination; "" when the copy failed
// (nothing of it is left behind).
std::string stagedCopy(const PasteItem& it, const PasteHooks& h) {
    std::string staged = stagingName(it.dest);
    if (copyEntry(it.from, staged, it.src.st_mode & S_IFMT, h) == 0) return staged;
    removeTree(staged);
    return "";
}

// Puts the item under the first free name of `nameAt(0..tries-1)` in the destination; nothing
// there is ever replaced. A copy is made whole under a staging name first, so a failed copy
// leaves nothing; a move is a rename, or across volumes such a copy followed by deleting the source.
template <typename NameAt>
bool placeUnderFreeName(const PasteItem& it, bool move, int tries, NameAt nameAt, const PasteHooks& h) {
    int rc = EXDEV;
    if (move) {
        for (int i = 0; i < tries; ++i) {
            std::string name = nameAt(i);
            rc = platform::renameNoReplace(it.from, inFolder(it.dest, name));
            if (rc == 0) {
                if (h.placed) h.placed(name);
                return true;
            }
            if (rc != EEXIST) break;
        }
        if (rc != EXDEV) return false;
    }
    std::string staged = stagedCopy(it, h);
    if (staged.empty()) return false;
    for (int i = 0; i < tries; ++i) {
        std::string name = nameAt(i);
        rc = platform::renameNoReplace(staged, inFolder(it.dest, name));
        if (rc == 0) {
            if (move) removeTree(it.from);
            if (h.placed) h.placed(name);
            return true;
        }
        if (rc != EEXIST) break;
    }
    removeTree(staged);
    return false;
}

bool isRealFolder(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && isFolder(st);
}

// What a merge did, step by step, so that a merge that breaks off can be taken back whole.
struct MergeStep {
    std::string from;   // where the new item was, inside the staged tree
    std::string to;     // where it went, inside the existing folder
    std::string aside;  // where the item it replaced waits ("" when it replaced nothing)
};

// Moves the staged tree `staged` into the existing folder `target`: items of new names are
// renamed in, folders present in both are merged, other items of the same name are replaced
// (the old one waits under a staging name in `dest` until the whole merge succeeded). Nothing
// is followed through a link: a link in the way is replaced like a file. False on the first
// failed rename; `steps` then says what to undo.
bool mergeTree(const std::string& staged, const std::string& target, const std::string& dest,
               std::vector<MergeStep>& steps) {
    DIR* d = ::opendir(staged.c_str());
    if (!d) return false;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        std::string from = staged + "/" + name, to = target + "/" + name;
        if (!exists(to)) {
            if (platform::renameNoReplace(from, to) != 0) return false;
            steps.push_back({from, to, ""});
        } else if (isRealFolder(from) && isRealFolder(to)) {
            if (!mergeTree(from, to, dest, steps)) return false;
        } else {
            std::string aside = stagingName(dest);
            if (::rename(to.c_str(), aside.c_str()) != 0) return false;
            if (::rename(from.c_str(), to.c_str()) != 0) {
                ::rename(aside.c_str(), to.c_str());
                return false;
            }
            steps.push_back({from, to, aside});
        }
    }
    return true;
}

// Merges the staged tree into the existing folder all or nothing: after a failure every step
// is taken back, newest first, and the staged tree is whole again.
bool mergeStaged(const std::string& staged, const std::string& target, const std::string& dest) {
    std::vector<MergeStep> steps;
    if (mergeTree(staged, target, dest, steps)) {
        for (const auto& s : steps)
            if (!s.aside.empty()) removeTree(s.aside);
        return true;
    }
    for (auto s = steps.rbegin(); s != steps.rend(); ++s) {
        ::rename(s->to.c_str(), s->from.c_str());
        if (!s->aside.empty()) ::rename(s->aside.c_str(), s->to.c_str());
    }
    return false;
}

// Replaces the item of the same name in the destination with the source, as Windows Explorer
// does: a folder onto a folder merges the two (same-named items inside are replaced, others
// kept); any other pair replaces the old item whole. The source is first complete beside it
// (moved, or copied under a staging name), so a failed copy leaves the old item as it was; the
// old item, or what the merge replaces of it, is deleted only after the new one took its place.
bool replaceExisting(const PasteItem& it, bool move, const PasteHooks& h) {
    std::string staged;
    bool renamed = false;
    if (move) {
        staged = stagingName(it.dest);
        int rc = platform::renameNoReplace(it.from, staged);
        if (rc == 0) renamed = true;
        else if (rc != EXDEV) return false;
    }
    if (!renamed) {
        staged = stagedCopy(it, h);
        if (staged.empty()) return false;
    }
    auto undo = [&] {
        if (renamed) ::rename(staged.c_str(), it.from.c_str());
        else removeTree(staged);
        return false;
    };
    struct stat old;
    if (::lstat(it.to.c_str(), &old) != 0) return undo();
    if (isFolder(old) && isFolder(it.src)) {
        if (!mergeStaged(staged, it.to, it.dest)) return undo();
        removeTree(staged);  // the folders left empty by the merge
    } else if (!isFolder(old) && !isFolder(it.src)) {
        if (::rename(staged.c_str(), it.to.c_str()) != 0) return undo();
    } else {
        std::string aside = stagingName(it.dest);
        if (::rename(it.to.c_str(), aside.c_str()) != 0) return undo();
        if (::rename(staged.c_str(), it.to.c_str()) != 0) {
            ::rename(aside.c_str(), it.to.c_str());
            return undo();
        }
        removeTree(aside);
    }
    if (move && !renamed) removeTree(it.from);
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
    if (!move) return copyPath(it.from, it.to) == 0;
    if (::rename(it.from.c_str(), it.to.c_str()) == 0) return true;
    if (copyPath(it.from, it.to) != 0) return false;
    removeTree(it.from);  // the item counts as moved even if this fails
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

std::optional<PasteDecisions> parsePasteDecisions(const std::string& json) {
    util::Json obj = util::parseJson(json);
    if (!obj.is_object()) return std::nullopt;
    PasteDecisions out;
    for (const auto& [key, value] : obj.items()) {
        if (!value.is_string()) return std::nullopt;
        const std::string& v = value.get_ref<const std::string&>();
        if (v == "replace") out[key] = Decision::Replace;
        else if (v == "skip") out[key] = Decision::Skip;
        else if (v == "keep_both") out[key] = Decision::KeepBoth;
        else return std::nullopt;
    }
    return out;
}


int copyPath(const std::string& source, const std::string& target) {
    struct stat st;
    if (::lstat(source.c_str(), &st) != 0) return errno;
    return copyEntry(source, target, st.st_mode & S_IFMT, kNoHooks);
}

// A move of a drive root or the home folder would empty it: refused with a toast.
static bool refusedMove(const std::string& source, bool move, const util::Emitter& e) {
    if (!move || !isProtectedFolder(source)) return false;
    util::emit(e, util::Signal::ErrorToast, protectedFolderMessage("move", source));
    return true;
}

int64_t pasteFiles(const std::vector<std::string>& sources, const std::string& operation,
                   const std::string& destination, const std::function<void()>& emptyClipboard,
                   const util::Emitter& e) {
    if (operation != "copy" && operation != "cut") return 0;
    const bool move = operation == "cut";
    int64_t count = 0;
    for (const auto& s : sources)
        if (!refusedMove(s, move, e) && pasteOne(s, move, destination)) ++count;
    if (move && emptyClipboard) emptyClipboard();
    return count;
}

int64_t pasteFilesResolved(const std::vector<std::string>& sources, const std::string& operation,
                           const std::string& destination, const std::string& decisionsJson,
                           const std::function<void()>& emptyClipboard, const util::Emitter& e) {
    auto decisions = parsePasteDecisions(decisionsJson);
    if (!decisions || (operation != "copy" && operation != "cut")) return 0;
    const bool move = operation == "cut";
    int64_t count = 0;
    for (const auto& s : sources)
        if (!refusedMove(s, move, e) && pasteResolvedOne(s, move, destination, *decisions, kNoHooks) == PasteOutcome::Pasted)
            ++count;
    if (move && emptyClipboard) emptyClipboard();
    return count;
}

PasteOutcome pasteResolvedItem(const std::string& source, bool move, const std::string& destination,
                               const PasteDecisions& decisions, const PasteHooks& hooks) {
    if (move && isProtectedFolder(source)) return PasteOutcome::Failed;
    PasteOutcome out = pasteResolvedOne(source, move, destination, decisions, hooks);
    if (out == PasteOutcome::Failed && hooks.stopped && hooks.stopped()) return PasteOutcome::Stopped;
    return out;
}
