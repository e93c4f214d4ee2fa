#pragma once
// The listing's sort over any list of rows (see sort.h for the rules). `Rows` answers, for an
// index i: rows.count(), rows.name(i) (a string_view), rows.isDir(i), rows.bytes(i) and
// rows.mtime(i), so the same sort orders fileEntry lists and the listing's compact table.
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

// The text from the last "." of the name to its end, the dot included; "" without a dot.
std::string_view extensionOf(std::string_view name);

namespace sort_detail {

// Lower-cased sort keys, all in one buffer: key i is text[off[i], off[i + 1]).
struct LowerKeys {
    std::string text;
    std::vector<uint32_t> off{0};

    void add(std::string_view s);
    std::string_view operator[](uint32_t i) const { return std::string_view(text).substr(off[i], off[i + 1] - off[i]); }
};

template <class Less>
void stableSort(std::vector<uint32_t>& order, bool desc, Less less) {
    if (desc) std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return less(b, a); });
    else std::stable_sort(order.begin(), order.end(), less);
}

}  // namespace sort_detail

template <class Rows>
std::vector<uint32_t> sortOrderOf(const Rows& rows, std::string_view field, std::string_view direction) {
    const size_t n = rows.count();
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    const bool desc = direction == "desc";
    if (field == "name" || field == "type") {
        sort_detail::LowerKeys keys;
        keys.text.reserve(n * (field == "name" ? 24 : 6));
        keys.off.reserve(n + 1);
        for (size_t i = 0; i < n; ++i) keys.add(field == "name" ? rows.name(i) : extensionOf(rows.name(i)));
        sort_detail::stableSort(order, desc, [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    } else if (field == "size") {
        sort_detail::stableSort(order, desc, [&](uint32_t a, uint32_t b) { return rows.bytes(a) < rows.bytes(b); });
    } else {
        sort_detail::stableSort(order, desc, [&](uint32_t a, uint32_t b) { return rows.mtime(a) < rows.mtime(b); });
    }
    // The second stable sort, folders before everything else; a stable partition gives the same order.
    std::stable_partition(order.begin(), order.end(), [&](uint32_t i) { return rows.isDir(i); });
    return order;
}

// The first `limit` indices of sortOrderOf(rows, field, direction), without sorting the rest: for
// a long list of which only the start is shown.
template <class Rows>
std::vector<uint32_t> firstInSortOrder(const Rows& rows, std::string_view field, std::string_view direction,
                                       size_t limit) {
    const size_t n = rows.count();
    if (limit >= n) return sortOrderOf(rows, field, direction);
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    const bool desc = direction == "desc";
    // The same order as the stable sorts: folders first, then the field, ties in list order.
    auto take = [&](auto keyLess) {
        auto before = [&](uint32_t a, uint32_t b) {
            const bool da = rows.isDir(a), db = rows.isDir(b);
            if (da != db) return da;
            if (desc ? keyLess(b, a) : keyLess(a, b)) return true;
            if (desc ? keyLess(a, b) : keyLess(b, a)) return false;
            return a < b;
        };
        std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(limit), order.end(), before);
        order.resize(limit);
    };
    if (field == "name" || field == "type") {
        sort_detail::LowerKeys keys;
        keys.text.reserve(n * (field == "name" ? 24 : 6));
        keys.off.reserve(n + 1);
        for (size_t i = 0; i < n; ++i) keys.add(field == "name" ? rows.name(i) : extensionOf(rows.name(i)));
        take([&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    } else if (field == "size") {
        take([&](uint32_t a, uint32_t b) { return rows.bytes(a) < rows.bytes(b); });
    } else {
        take([&](uint32_t a, uint32_t b) { return rows.mtime(a) < rows.mtime(b); });
    }
    return order;
}
