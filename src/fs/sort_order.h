#pragma once
// The listing's sort over any list of rows (see sort.h for the rules). `Rows` answers, for an
// index i: rows.count(), rows.name(i) (a string_view), rows.isDir(i), rows.bytes(i) and
// rows.mtime(i), so the same sort orders fileEntry lists and the listing's compact table; rows
// may also answer rows.lowerName(i) (see kHasLowerName).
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

template <class T>
int threeWay(T a, T b) {
    return (b < a) - (a < b);
}

template <class Less>
void stableSort(std::vector<uint32_t>& order, bool desc, Less less) {
    if (desc) std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return less(b, a); });
    else std::stable_sort(order.begin(), order.end(), less);
}

// Rows that hold their names lower-cased already (rows.lowerName(i), exactly as LowerKeys::add
// would give them) are sorted by name without making the keys again.
template <class Rows>
inline constexpr bool kHasLowerName = requires(const Rows& r) {
    r.lowerName(size_t{0});
};

template <class Rows>
std::string_view lowerOf(const Rows& rows, uint32_t i) {
    if constexpr (kHasLowerName<Rows>) return rows.lowerName(i);
    else
        return {};
}

}  // namespace sort_detail

template <class Rows>
std::vector<uint32_t> sortOrderOf(const Rows& rows, std::string_view field, std::string_view direction) {
    const size_t n = rows.count();
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    const bool desc = direction == "desc";
    if (field == "name" && sort_detail::kHasLowerName<Rows>) {
        sort_detail::stableSort(order, desc, [&](uint32_t a, uint32_t b) {
            return sort_detail::lowerOf(rows, a) < sort_detail::lowerOf(rows, b);
        });
    } else if (field == "name" || field == "type") {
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
    // `keyCompare(a, b)` is negative, zero or positive as a's key is before, equal to or after b's.
    auto take = [&](auto keyCompare) {
        auto before = [&](uint32_t a, uint32_t b) {
            const bool da = rows.isDir(a), db = rows.isDir(b);
            if (da != db) return da;
            const int c = keyCompare(a, b);
            if (c != 0) return desc ? c > 0 : c < 0;
            return a < b;
        };
        std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(limit), order.end(), before);
        order.resize(limit);
    };
    if (field == "name" && sort_detail::kHasLowerName<Rows>) {
        take([&](uint32_t a, uint32_t b) {
            return sort_detail::lowerOf(rows, a).compare(sort_detail::lowerOf(rows, b));
        });
    } else if (field == "name" || field == "type") {
        sort_detail::LowerKeys keys;
        keys.text.reserve(n * (field == "name" ? 24 : 6));
        keys.off.reserve(n + 1);
        for (size_t i = 0; i < n; ++i) keys.add(field == "name" ? rows.name(i) : extensionOf(rows.name(i)));
        take([&](uint32_t a, uint32_t b) { return keys[a].compare(keys[b]); });
    } else if (field == "size") {
        take([&](uint32_t a, uint32_t b) { return sort_detail::threeWay(rows.bytes(a), rows.bytes(b)); });
    } else {
        take([&](uint32_t a, uint32_t b) { return sort_detail::threeWay(rows.mtime(a), rows.mtime(b)); });
    }
    return order;
}
