#pragma once
// One folder's entries held compactly for a listing: every name in one buffer and a small row per
// entry, as the folder's scan made them; an entry's path is the folder's join prefix followed by
// its name. A million entries take about 50 MB here, a third of what they take as fileEntry
// records, and the scan never holds them in another form, so a large listing's text is written
// while little else is held. A folder's row has size 0.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folder_scan.h"

struct ListingTable {
    using Row = platform::FolderRow;
    std::string prefix;  // Windows form: the folder joined with an empty name
    std::string names;
    std::vector<Row> rows;

    // The row protocol of sortOrderOf.
    size_t count() const { return rows.size(); }
    std::string_view name(size_t i) const { return std::string_view(names).substr(rows[i].nameAt, rows[i].nameLen); }
    bool isDir(size_t i) const { return rows[i].isDir; }
    int64_t bytes(size_t i) const { return rows[i].size; }
    int64_t mtime(size_t i) const { return rows[i].mtime; }
};

// The folder's entries in ascending byte order of names, the skipped names left out, hidden ones
// too unless `showHidden`. Empty when the folder cannot be read completely.
ListingTable scanListing(const std::string& folder, bool showHidden);

// The JSON text of the rows picked by `order`, the same text encodeEntries writes for the same
// entries, written in one pass into a buffer sized for it beforehand.
std::string encodeListing(const ListingTable& t, std::span<const uint32_t> order);

// The same text handed to `sink` in parts of at most about `partBytes` each (one part when 0),
// the first one of at most about `firstPartBytes` when given, each part cut after an entry, the
// last one marked.
void encodeListingInParts(const ListingTable& t, std::span<const uint32_t> order, size_t partBytes,
                          const std::function<void(std::string part, bool last)>& sink, size_t firstPartBytes = 0);
