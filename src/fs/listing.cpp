#include "fs/listing.h"

#include <algorithm>
#include <numeric>

#include "fs/listing_table.h"
#include "fs/sort_order.h"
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
    ListingTable t = scanListing(folder, showHidden);
    std::vector<fileEntry> out;
    out.reserve(t.rows.size());
    for (size_t i = 0; i < t.rows.size(); ++i) {
        const auto& r = t.rows[i];
        fileEntry e;
        e.Name = std::string(t.name(i));
        e.Path = t.prefix + e.Name;
        e.IsDir = r.isDir;
        e.Size = r.size;
        e.MTime = static_cast<double>(r.mtime);
        e.Hidden = r.hidden();
        e.Partial = r.partial;
        e.Link = r.link();
        out.push_back(std::move(e));
    }
    return out;
}

namespace {

constexpr size_t kListingPartBytes = size_t{1} << 20;
// The first part holds far more than a screen of entries (about 1,700), and is small enough that
// the page draws from it a few milliseconds after it is written.
constexpr size_t kFirstListingPartBytes = size_t{256} << 10;

struct SortSettings {
    bool showHidden;
    std::string field, direction;
};

SortSettings readSortSettings(Settings& s) {
    util::MutexLock lk(s.cfgMu);
    return {s.cfg.ShowHidden, s.cfg.SortField, s.cfg.SortDirection};
}

}  // namespace

void listDirectory(Settings& s, const util::Emitter& e, const std::string& folder) { listDirectoryCounted(s, e, folder); }

std::string listingText(Settings& s, const std::string& folder, size_t& count) {
    SortSettings set = readSortSettings(s);
    ListingTable t = scanListing(folder, set.showHidden);
    std::vector<uint32_t> order = sortOrderOf(t, set.field, set.direction);
    count = t.rows.size();
    return encodeListing(t, order);  // the table is gone before the text travels
}

size_t listDirectoryCounted(Settings& s, const util::Emitter& e, const std::string& folder) {
    SortSettings set = readSortSettings(s);
    util::TextInParts text(e, util::Signal::DirectoryListing);
    std::string last;
    size_t count;
    {
        ListingTable t = scanListing(folder, set.showHidden);
        std::vector<uint32_t> order = sortOrderOf(t, set.field, set.direction);
        count = t.rows.size();
        // In parts where the host takes them: the text leaves while it is written.
        encodeListingInParts(
            t, order, text.inParts() ? kListingPartBytes : 0,
            [&](std::string part, bool end) {
                if (end) last = std::move(part);
                else
                    text.add(std::move(part));
            },
            kFirstListingPartBytes);
    }  // the table is gone before the last part travels
    text.end(std::move(last));
    return count;
}

std::string subfoldersText(Settings& s, const std::string& folder) {
    ListingTable t = scanListing(folder, readSortSettings(s).showHidden);
    std::vector<uint32_t> folders;
    for (uint32_t i = 0; i < t.rows.size(); ++i)
        if (t.rows[i].isDir) folders.push_back(i);
    return encodeListing(t, folders);
}

void listDlDirectory(Settings& s, const util::Emitter& e, const std::string& folder) {
    util::emitText(e, util::Signal::DlDirectoryListing, subfoldersText(s, folder));
}
