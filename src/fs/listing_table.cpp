#include "fs/listing_table.h"

#include <algorithm>
#include <charconv>
#include <numeric>

#include "fs/listing.h"
#include "platform/folder_scan.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "util/json.h"

namespace {

// An unfinished download keeps its final name and full length, with its resume file beside it
// ("<name>.oskdl"): such a file is marked, so that nobody takes it for a finished one. The rows
// are in ascending name order.
void markPartialDownloads(ListingTable& t) {
    constexpr std::string_view kResume = ".oskdl";
    auto name = [&t](const ListingTable::Row& r) { return std::string_view(t.names).substr(r.nameAt, r.nameLen); };
    for (const auto& r : t.rows) {
        std::string_view n = name(r);
        if (r.isDir || n.size() <= kResume.size() || n.substr(n.size() - kResume.size()) != kResume) continue;
        std::string_view target = n.substr(0, n.size() - kResume.size());
        auto it = std::lower_bound(t.rows.begin(), t.rows.end(), target,
                                   [&](const ListingTable::Row& row, std::string_view v) { return name(row) < v; });
        if (it != t.rows.end() && !it->isDir && name(*it) == target) it->partial = true;
    }
}

}  // namespace

ListingTable scanListing(const std::string& folder, bool showHidden) {
    ListingTable t;
    auto native = platform::toNativePath(folder);
    if (!native) return t;
    auto scanned = platform::scanFolderTable(*native);
    if (!scanned) return t;
    t.names = std::move(scanned->names);
    t.rows = std::move(scanned->rows);
    // The rows are filtered and sorted where they are: no second copy of a large folder is made.
    std::erase_if(t.rows, [&](const ListingTable::Row& r) {
        return (r.hidden() && !showHidden) || isSkippedName(std::string_view(t.names).substr(r.nameAt, r.nameLen));
    });
    for (auto& r : t.rows)
        if (r.isDir) r.size = 0;  // a listing gives a folder no size
    std::sort(t.rows.begin(), t.rows.end(), [&](const ListingTable::Row& a, const ListingTable::Row& b) {
        return std::string_view(t.names).substr(a.nameAt, a.nameLen) < std::string_view(t.names).substr(b.nameAt, b.nameLen);
    });
    markPartialDownloads(t);
    // Every name is one plain component, so joining it to the folder is appending it to the
    // joined form of the folder with a one-letter name, that letter taken off.
    t.prefix = platform::joinPath(folder, "a");
    t.prefix.pop_back();
    return t;
}

namespace {

// Bytes that a JSON string holds as they are under the host's output rules: printable ASCII but
// the quote, the backslash and < > &.
struct PlainBytes {
    bool plain[256] = {};
    constexpr PlainBytes() {
        for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\' && c != '<' && c != '>' && c != '&';
    }
};
constexpr PlainBytes kPlain;

bool isPlain(std::string_view s) {
    for (char c : s)
        if (!kPlain.plain[static_cast<unsigned char>(c)]) return false;
    return true;
}

// The content of `s` written as a JSON string, without the quotes: `s` itself when nothing in it
// needs escaping, else the escaped form held in `scratch`.
std::string_view escaped(std::string_view s, std::string& scratch) {
    if (isPlain(s)) return s;
    scratch.clear();
    util::appendJsonString(scratch, s);
    return std::string_view(scratch).substr(1, scratch.size() - 2);
}

// Whole seconds as appendJsonNumber writes them for the same value held as a double.
void appendSeconds(std::string& out, int64_t v) {
    constexpr int64_t kExact = int64_t{1} << 53;
    if (v > -kExact && v < kExact) util::appendJsonInt(out, v);
    else util::appendJsonNumber(out, static_cast<double>(v));
}

// Members and punctuation of one entry, with the longest numbers and booleans.
constexpr size_t kEntryFrame =
    sizeof("{\"name\":\"\",\"path\":\"\",\"is_dir\":false,\"size\":,\"mtime\":,\"hidden\":false,\"partial\":true,\"link\":true},") +
    2 * 24;

}  // namespace

void encodeListingInParts(const ListingTable& t, std::span<const uint32_t> order, size_t partBytes,
                          const std::function<void(std::string part, bool last)>& sink, size_t firstPartBytes) {
    std::string scratch;
    const std::string prefix(escaped(t.prefix, scratch));
    auto entryBound = [&](uint32_t i) { return kEntryFrame + prefix.size() + 2 * escaped(t.name(i), scratch).size(); };
    // One part: sized exactly beforehand. Several: each one as it fills, cut after an entry, so
    // that every part is whole UTF-8 text.
    size_t reserve = 2;
    if (partBytes == 0)
        for (uint32_t i : order) reserve += entryBound(i);
    std::string out;
    auto begin = [&](size_t bytes) {
        out.reserve(bytes);
        platform::adviseLargeBuffer(out.data(), out.capacity());
    };
    size_t limit = partBytes != 0 && firstPartBytes != 0 ? std::min(firstPartBytes, partBytes) : partBytes;
    begin(partBytes == 0 ? reserve : limit);
    out += '[';
    for (size_t k = 0; k < order.size(); ++k) {
        if (partBytes != 0 && k && out.size() + entryBound(order[k]) > limit) {
            sink(std::move(out), false);
            out = std::string();
            limit = partBytes;
            begin(partBytes);
        }
        const ListingTable::Row& r = t.rows[order[k]];
        const std::string_view name = escaped(t.name(order[k]), scratch);
        out += k ? ",{\"name\":\"" : "{\"name\":\"";
        out += name;
        out += "\",\"path\":\"";
        out += prefix;
        out += name;
        out += r.isDir ? "\",\"is_dir\":true,\"size\":" : "\",\"is_dir\":false,\"size\":";
        util::appendJsonInt(out, r.size);
        out += ",\"mtime\":";
        appendSeconds(out, r.mtime);
        out += r.hidden() ? ",\"hidden\":true" : ",\"hidden\":false";
        if (r.partial) out += ",\"partial\":true";
        out += r.link() ? ",\"link\":true}" : "}";
    }
    out += ']';
    sink(std::move(out), true);
}

std::string encodeListing(const ListingTable& t, std::span<const uint32_t> order) {
    std::string text;
    encodeListingInParts(t, order, 0, [&](std::string part, bool) { text = std::move(part); });
    return text;
}
