#pragma once
// Queries over the name index: what the user types, read into terms, and the entries that match.
//
// Words separated by spaces must all be found in the name (case-insensitive); "an exact phrase"
// is one word with its spaces; a word with * or ? is a pattern the whole name must match;
// ext:pdf (or ext:pdf;docx) keeps those endings; size:>100MB, size:<1KB, size:>=2GB, size:10MB..1GB
// (units B, KB, MB, GB, TB of 1024); modified:today, modified:week (the last seven days),
// modified:2026; folder: keeps folders, file: files, each optionally followed by a word.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fs/name_index.h"

namespace name_index {

struct IndexQuery {
    std::vector<std::string> words;                      // lower-cased
    std::vector<std::string> patterns;                   // lower-cased, with * and ?
    std::vector<std::string> endings;                    // lower-cased, without the dot
    int64_t sizeMin = INT64_MIN, sizeMax = INT64_MAX;    // inclusive
    int64_t mtimeMin = INT64_MIN, mtimeMax = INT64_MAX;  // [min, max)
    bool filesOnly = false, foldersOnly = false;
    bool empty() const;  // nothing to look for: no term and no filter
};

// Reads the query. `now` is the current time (seconds since 1970); days start at local midnight.
// A filter whose value cannot be read counts as a word as typed.
IndexQuery parseIndexQuery(std::string_view text, int64_t now);

// Whether `pattern` (with * for any run and ? for one character) matches the whole of `name`.
bool wildcardMatch(std::string_view pattern, std::string_view name);

// Whether one entry matches, from what the index holds of it.
bool entryMatches(const IndexQuery& q, std::string_view loweredName, bool isDir, int64_t size, int64_t mtime);

// The entries of the index that match, in index order. Hidden entries (and everything below a
// hidden folder) only with `showHidden`; roots are never hits; an entry that `skip` accepts is left
// out. The scan is split over `threads` threads.
std::vector<uint32_t> matchIndex(const NameIndex& index, const IndexQuery& q, bool showHidden, unsigned threads,
                                 const std::function<bool(uint32_t)>& skip = nullptr);

}  // namespace name_index
