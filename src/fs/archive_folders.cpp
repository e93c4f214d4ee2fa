#include "fs/archive_folders.h"

#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "fs/archive_placing.h"
#include "fs/archive_places.h"
#include "fs/archives.h"
#include "fs/file_entry.h"
#include "fs/sort.h"
#include "platform/paths.h"
#include "util/notices.h"

namespace {

std::string withoutTrailingSlash(std::string name) {
    while (name.ends_with('/')) name.pop_back();
    return name;
}

// The entries directly inside the place's folder; nothing when the archive has no such folder.
std::optional<std::vector<fileEntry>> folderEntries(const ArchivePlace& place,
                                                    const std::vector<platform::ZipEntry>& entries) {
    const std::string prefix = place.inner.empty() ? "" : place.inner + "/";
    bool found = place.inner.empty();
    std::map<std::string, size_t> at;
    std::vector<fileEntry> out;
    for (const auto& e : entries) {
        const std::string name = withoutTrailingSlash(e.name);
        if (name == place.inner) {
            found = found || e.folder;
            continue;
        }
        if (!name.starts_with(prefix)) continue;
        found = true;
        const std::string rest = name.substr(prefix.size());
        const size_t slash = rest.find('/');
        const std::string child = rest.substr(0, slash);
        if (child.empty() || child.find(kArchiveMark) != std::string::npos) continue;
        const bool itself = slash == std::string::npos;  // the child's own entry, not one below it
        auto [it, added] = at.try_emplace(child, out.size());
        if (added) {
            fileEntry f;
            f.Name = child;
            f.Path = placeText(childPlace(place, child));
            out.push_back(std::move(f));
        }
        fileEntry& f = out[it->second];
        if (added || itself) {
            f.IsDir = !itself || e.folder;
            f.Size = f.IsDir ? 0 : e.size;
            if (itself || added) f.MTime = static_cast<double>(e.mtime);
        }
    }
    if (!found) return std::nullopt;
    return out;
}

std::optional<std::vector<fileEntry>> placeEntries(const std::string& text) {
    auto place = archivePlace(text);
    if (!place) return std::nullopt;
    auto file = archiveFileOf(*place);
    if (!file) return std::nullopt;
    auto entries = archiveEntries(*file);
    if (!entries) return std::nullopt;
    return folderEntries(*place, *entries);
}

// The places' archive (the same for all) and their paths inside it; nothing when they are not
// all in one folder of one archive.
std::string innerParent(const std::string& inner) {
    const size_t cut = inner.rfind('/');
    return cut == std::string::npos ? "" : inner.substr(0, cut);
}

std::optional<std::pair<ArchivePlace, std::vector<std::string>>> picksOf(const std::vector<std::string>& places) {
    std::optional<ArchivePlace> first;
    std::vector<std::string> picks;
    for (const auto& text : places) {
        auto place = archivePlace(text);
        if (!place || place->inner.empty()) return std::nullopt;
        if (first && (place->archive != first->archive || place->nested != first->nested ||
                      innerParent(place->inner) != innerParent(first->inner)))
            return std::nullopt;
        if (!first) first = place;
        picks.push_back(place->inner);
    }
    if (!first) return std::nullopt;
    return std::make_pair(*first, std::move(picks));
}

}  // namespace

std::string archiveListingText(Settings& s, const std::string& place) {
    auto list = placeEntries(place);
    if (!list) return "[]";
    std::string field, direction;
    {
        util::MutexLock lk(s.cfgMu);
        field = s.cfg.SortField;
        direction = s.cfg.SortDirection;
    }
    return encodeEntries(*list, sortOrder(*list, field, direction));
}

void listArchiveFolder(Settings& s, const util::Emitter& e, const std::string& place) {
    util::emitText(e, util::Signal::DirectoryListing, archiveListingText(s, place));
}

std::string archiveEntryFile(const std::string& text) {
    auto place = archivePlace(text);
    if (!place || place->inner.empty()) return "";
    auto file = archiveFileOf(*place);
    if (!file) return "";
    auto copy = entryCopy(*file, place->inner, kMaxCopyBytes);
    return copy ? platform::toWindows(*copy) : "";
}

std::string archiveCopyConflicts(const std::vector<std::string>& places, const std::string& destination) {
    auto picked = picksOf(places);
    if (!picked) return "[]";
    auto file = archiveFileOf(picked->first);
    if (!file) return "[]";
    auto entries = archiveEntries(*file);
    if (!entries) return "[]";
    std::vector<platform::ZipEntry> copied;
    for (auto e : *entries) {
        e.name = platform::pickedName(e.name, picked->second);
        if (!e.name.empty()) copied.push_back(std::move(e));
    }
    return extractConflicts(copied, destination);
}

std::string copyOutOfArchive(FileJobs& jobs, const std::vector<std::string>& places, const std::string& destination,
                             const std::optional<PasteDecisions>& answers, const util::Emitter& e, Relist relist) {
    auto picked = picksOf(places);
    if (!picked) {
        util::tell(e, util::Notice::OneArchiveFolderAtOnce);
        return "";
    }
    ArchivePlace place = picked->first;
    return extractPicksAsked(
        jobs, [place] { return archiveFileOf(place); }, placeText(ArchivePlace{place.archive, place.nested, ""}),
        std::move(picked->second), destination, answers, e, std::move(relist));
}
