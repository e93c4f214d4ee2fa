#include "fs/listing.h"

#include <algorithm>
#include <numeric>

#include "fs/sort.h"
#include "platform/folder_scan.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "util/unicode.h"

namespace {

bool equalsFolded(std::string_view name, std::string_view target) {
    bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) return util::equalFoldSimple(name, target);
    // ASCII folds to ASCII one byte for one byte.
    return name.size() == target.size() && std::equal(name.begin(), name.end(), target.begin(), [](char a, char b) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
               return lower(a) == lower(b);
           });
}

}  // namespace

bool isSkippedName(std::string_view name) {
    if (name.empty()) return false;
    // Cheap gate on the first byte: only "$" folds to "$", and only "S", "s" and U+017F (C5 BF)
    // fold to "s", so every other name is kept without folding it.
    if (name[0] == '$') return equalsFolded(name, "$RECYCLE.BIN");
    if (name[0] == 'S' || name[0] == 's' || name.substr(0, 2) == "\xC5\xBF")
        return equalsFolded(name, "System Volume Information");
    return false;
}

std::vector<fileEntry> listDir(const std::string& folder, bool showHidden) {
    std::vector<fileEntry> out;
    std::vector<platform::FolderItem> items;
    if (!platform::scanFolder(platform::toNative(folder), items)) return out;

    std::vector<uint32_t> byName(items.size());
    std::iota(byName.begin(), byName.end(), 0u);
    std::sort(byName.begin(), byName.end(), [&](uint32_t a, uint32_t b) { return items[a].name < items[b].name; });

    // Every name is one plain component, so joining it to the folder is appending it to the
    // joined form of the folder with a one-letter name, that letter taken off.
    std::string prefix = platform::joinPath(folder, "a");
    prefix.pop_back();

    out.reserve(items.size());
    platform::adviseLargeBuffer(out.data(), out.capacity() * sizeof(fileEntry));
    for (uint32_t i : byName) {
        auto& it = items[i];
        if (isSkippedName(it.name)) continue;
        if (!showHidden && (it.info.attributes & platform::kAttrHidden)) continue;
        std::string path;
        path.reserve(prefix.size() + it.name.size());
        path.append(prefix).append(it.name);
        out.push_back(newFileEntry(std::move(path), std::move(it.name), it.info));
    }
    return out;
}

namespace {

struct SortSettings {
    bool showHidden;
    std::string field, direction;
};

SortSettings readSortSettings(Settings& s) {
    std::lock_guard lk(s.cfgMu);
    return {s.cfg.ShowHidden, s.cfg.SortField, s.cfg.SortDirection};
}

}  // namespace

void listDirectory(Settings& s, const util::Emitter& e, const std::string& folder) { listDirectoryCounted(s, e, folder); }

size_t listDirectoryCounted(Settings& s, const util::Emitter& e, const std::string& folder) {
    SortSettings set = readSortSettings(s);
    std::vector<fileEntry> list = listDir(folder, set.showHidden);
    std::vector<uint32_t> order = sortOrder(list, set.field, set.direction);
    if (e.send) e.send(entriesSignalScript(util::Signal::DirectoryListing, list, order));
    return list.size();
}

void listDlDirectory(Settings& s, const util::Emitter& e, const std::string& folder) {
    std::vector<fileEntry> list = listDir(folder, readSortSettings(s).showHidden);
    std::vector<uint32_t> folders;
    for (uint32_t i = 0; i < list.size(); ++i)
        if (list[i].IsDir) folders.push_back(i);
    if (e.send) e.send(entriesSignalScript(util::Signal::DlDirectoryListing, list, folders));
}
