#include "fs/archive_places.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/env.h"
#include "platform/item_status.h"
#include "platform/paths.h"
#include "platform/random.h"
#include "platform/tree.h"
#include "platform/volume_space.h"

namespace {

// The parts of a path inside an archive, "/" between them; nothing when one is "." or "..".
std::optional<std::string> innerPath(std::string_view text) {
    std::string out;
    size_t begin = 0;
    while (begin <= text.size()) {
        size_t end = text.find_first_of("\\/", begin);
        if (end == std::string_view::npos) end = text.size();
        std::string_view part = text.substr(begin, end - begin);
        begin = end + 1;
        if (part.empty()) continue;
        if (part == "." || part == "..") return std::nullopt;
        if (!out.empty()) out += '/';
        out += part;
    }
    return out;
}

std::string backslashed(std::string inner) {
    for (auto& c : inner)
        if (c == '/') c = '\\';
    return inner;
}

// The state of a file that tells a changed archive from the one read before.
std::string stateOf(const platform::NativePath& file) {
    auto st = platform::itemStatus(file, platform::FollowLinks::Yes);
    if (!st) return "";
    return file.text() + "\n" + std::to_string(st->size) + "\n" + std::to_string(st->mtime);
}

std::mutex cacheMu;

// This process's folder for copies of entries, made on first use with a name nobody holds and
// removed with everything in it when the program ends (a program killed leaves it in the
// temporary folder).
struct CopiesFolder {
    std::optional<platform::NativePath> path;
    ~CopiesFolder() {
        if (path) (void)platform::removeTree(*path);
    }
};

std::optional<platform::NativePath> copiesFolder() {
    static CopiesFolder folder;
    if (folder.path) return folder.path;
    const platform::NativePath temp = platform::tempDir();
    for (int tries = 0; tries < 100 && !folder.path; ++tries) {
        platform::NativePath p = temp / ("oskeli-archive-" + platform::randomHex(8));
        if (platform::createFolder(p)) folder.path = p;
    }
    return folder.path;
}

}  // namespace

bool insideArchive(std::string_view path) { return path.find(kArchiveMark) != std::string_view::npos; }

std::optional<ArchivePlace> archivePlace(std::string_view path) {
    size_t mark = path.find(kArchiveMark);
    if (mark == std::string_view::npos || mark == 0) return std::nullopt;
    ArchivePlace place;
    place.archive = std::string(path.substr(0, mark));
    std::string_view rest = path.substr(mark + 1);
    for (;;) {
        size_t next = rest.find(kArchiveMark);
        auto inner = innerPath(rest.substr(0, next));
        if (!inner) return std::nullopt;
        if (next == std::string_view::npos) {
            place.inner = *inner;
            return place;
        }
        if (inner->empty()) return std::nullopt;
        place.nested.push_back(*inner);
        rest = rest.substr(next + 1);
    }
}

std::string placeText(const ArchivePlace& place) {
    std::string out = place.archive;
    for (const auto& n : place.nested) {
        out += kArchiveMark;
        out += '\\';
        out += backslashed(n);
    }
    out += kArchiveMark;
    if (!place.inner.empty()) {
        out += '\\';
        out += backslashed(place.inner);
    }
    return out;
}

ArchivePlace childPlace(ArchivePlace place, const std::string& name) {
    place.inner = place.inner.empty() ? name : place.inner + "/" + name;
    return place;
}

platform::Result<platform::NativePath> archiveFileOf(const ArchivePlace& place) {
    auto file = platform::toNativePath(place.archive);
    if (!file) return std::errc::invalid_argument;
    auto st = platform::itemStatus(*file, platform::FollowLinks::Yes);
    if (!st) return st.error();
    if (st->type != platform::ItemType::File) return std::errc::invalid_argument;
    platform::NativePath at = *file;
    for (const auto& nested : place.nested) {
        // A nested archive is copied whatever its size: listing it needs its bytes on disk.
        auto copy = entryCopy(at, nested, INT64_MAX);
        if (!copy) return copy.error();
        at = *copy;
    }
    return at;
}

platform::Result<std::vector<platform::ZipEntry>> archiveEntries(const platform::NativePath& file) {
    static std::string keptState;
    static std::vector<platform::ZipEntry> kept;
    const std::string state = stateOf(file);
    {
        std::lock_guard lk(cacheMu);
        if (!state.empty() && state == keptState) return kept;
    }
    auto listed = platform::listArchive(file);
    if (!listed) return listed.error();
    std::lock_guard lk(cacheMu);
    keptState = state;
    kept = *listed;
    return listed;
}

platform::Result<platform::NativePath> entryCopy(const platform::NativePath& file, const std::string& inner,
                                                 int64_t maxBytes) {
    static std::map<std::string, platform::NativePath> copies;
    static unsigned made = 0;
    const std::string key = stateOf(file) + "\n" + inner;
    {
        std::lock_guard lk(cacheMu);
        if (auto it = copies.find(key);
            it != copies.end() && platform::itemExists(it->second, platform::FollowLinks::No))
            return it->second;
    }
    auto entries = archiveEntries(file);
    if (!entries) return entries.error();
    const platform::ZipEntry* found = nullptr;
    for (const auto& e : *entries)
        if (!e.folder && e.name == inner) found = &e;
    if (!found) return std::errc::no_such_file_or_directory;
    if (found->size > maxBytes) return std::errc::file_too_large;
    std::optional<platform::NativePath> under;
    {
        std::lock_guard lk(cacheMu);
        auto folder = copiesFolder();
        if (!folder) return std::errc::io_error;
        under = *folder / std::to_string(made++);
    }
    if (!platform::createFolder(*under)) return std::errc::io_error;
    auto space = platform::volumeSpace(*under);
    const uint64_t left = space && space->total > 0 ? space->available : UINT64_MAX;
    platform::ZipOutcome out = platform::extractArchivePart(file, *under, left, "", {inner});
    const platform::NativePath copy = *under / platform::pickedName(inner, {inner});
    if (!out.ok || !platform::itemExists(copy, platform::FollowLinks::No)) {
        (void)platform::removeTree(*under);
        return std::errc::io_error;
    }
    std::lock_guard lk(cacheMu);
    copies[key] = copy;
    return copy;
}
