#include "fs/archive_placing.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "fs/conflict_record.h"
#include "platform/folder_scan.h"
#include "platform/item_status.h"
#include "platform/paths.h"
#include "util/json.h"

namespace {

using platform::FollowLinks;
using platform::ItemType;
using platform::NativePath;

// The parts of an entry's name; none for a name that climbs out with "..", which the
// extraction refuses anyway.
std::vector<std::string> partsOf(const std::string& name) {
    std::vector<std::string> parts;
    size_t begin = 0;
    while (begin <= name.size()) {
        size_t end = name.find('/', begin);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(begin, end - begin);
        begin = end + 1;
        if (part == "..") return {};
        if (!part.empty() && part != ".") parts.push_back(std::move(part));
    }
    return parts;
}

std::string joined(const std::vector<std::string>& parts, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += (i ? "\\" : "") + parts[i];
    return out;
}

// Every item the archive makes, by its path with "\" separators: folders implied by deeper
// names included. A parent sorts before what it holds.
std::map<std::string, ConflictSide> itemsOf(const std::vector<platform::ZipEntry>& entries) {
    std::map<std::string, ConflictSide> items;
    for (const auto& e : entries) {
        auto parts = partsOf(e.name);
        for (size_t n = 1; n <= parts.size(); ++n) {
            const bool last = n == parts.size();
            ConflictSide& side = items[joined(parts, n)];
            if (!last || e.folder) {
                side.isDir = true;
                side.size = 0;
            } else {
                side.size = e.size;
            }
            if (last || side.modified < e.mtime) side.modified = e.mtime;
        }
    }
    return items;
}

bool realFolder(const NativePath& path) { return platform::isFolderAt(path, FollowLinks::No); }

void placeTree(const NativePath& from, const NativePath& to, const std::string& inside, const PasteDecisions& answers,
               PlaceCount& count) {
    auto entries = platform::folderEntries(from);
    if (!entries) {
        ++count.failed;
        return;
    }
    const std::string destination = platform::toWindows(to);
    for (const auto& e : *entries) {
        const std::string path = inside.empty() ? e.name : inside + "\\" + e.name;
        const NativePath source = from / e.name;
        if (e.type == ItemType::Folder && realFolder(to / e.name)) {
            placeTree(source, to / e.name, path, answers, count);
            continue;
        }
        auto answer = answers.find(path);
        const PasteDecision d = answer == answers.end() ? PasteDecision::KeepBoth : answer->second;
        const std::string sourcePath = platform::toWindows(source);
        switch (pasteResolvedItem(sourcePath, true, destination, {{sourcePath, d}}, {})) {
        case PasteOutcome::Pasted: ++count.placed; break;
        case PasteOutcome::Skipped: ++count.skipped; break;
        default: ++count.failed; break;
        }
    }
}

}  // namespace

bool oneTopFolder(const std::vector<platform::ZipEntry>& entries) {
    if (entries.size() == 1 && entries[0].whole) return true;
    std::set<std::string> tops;
    bool folder = false;
    for (const auto& e : entries) {
        auto parts = partsOf(e.name);
        if (parts.empty()) continue;
        tops.insert(parts[0]);
        folder = folder || parts.size() > 1 || e.folder;
    }
    return tops.size() == 1 && folder;
}

std::string extractConflicts(const std::vector<platform::ZipEntry>& entries, const std::string& folder) {
    util::Json out = util::Json::array();
    auto root = platform::toNativePath(folder);
    if (!root) return util::dumpJson(out);
    std::set<std::string> merged;  // folders of the archive that meet a folder here
    for (const auto& [path, item] : itemsOf(entries)) {
        size_t sep = path.rfind('\\');
        if (sep != std::string::npos && !merged.count(path.substr(0, sep))) continue;  // lands in a new folder
        NativePath at = *root;
        for (size_t begin = 0; begin <= path.size();) {
            size_t end = std::min(path.find('\\', begin), path.size());
            at = at / path.substr(begin, end - begin);
            begin = end + 1;
        }
        auto target = platform::itemStatus(at, FollowLinks::No);
        if (!target) continue;
        if (item.isDir && target->type == ItemType::Folder) {
            merged.insert(path);
            continue;
        }
        addConflict(out, path, path, item, sideOf(*target));
    }
    return util::dumpJson(out);
}

PlaceCount placeExtracted(const NativePath& staged, const NativePath& folder, const PasteDecisions& answers) {
    PlaceCount count;
    placeTree(staged, folder, "", answers, count);
    return count;
}
