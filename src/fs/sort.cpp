#include "fs/sort.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "util/unicode.h"

std::string_view extensionOf(std::string_view name) {
    auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
}

namespace {

// Lower-cased sort keys, all in one buffer: key i is text[off[i], off[i + 1]).
struct LowerKeys {
    std::string text;
    std::vector<uint32_t> off{0};

    void add(std::string_view s) {
        bool ascii = std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ascii) {
            for (char c : s) text += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        } else {
            text += util::toLowerSimple(s);
        }
        off.push_back(static_cast<uint32_t>(text.size()));
    }
    std::string_view operator[](uint32_t i) const { return std::string_view(text).substr(off[i], off[i + 1] - off[i]); }
};

template <class Less>
void stableSort(std::vector<uint32_t>& order, bool desc, Less less) {
    if (desc) std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return less(b, a); });
    else std::stable_sort(order.begin(), order.end(), less);
}

}  // namespace

std::vector<uint32_t> sortOrder(const std::vector<fileEntry>& list, std::string_view field, std::string_view direction) {
    std::vector<uint32_t> order(list.size());
    std::iota(order.begin(), order.end(), 0u);
    const bool desc = direction == "desc";
    if (field == "name" || field == "type") {
        LowerKeys keys;
        keys.text.reserve(list.size() * (field == "name" ? 24 : 6));
        keys.off.reserve(list.size() + 1);
        for (const auto& e : list) keys.add(field == "name" ? std::string_view(e.Name) : extensionOf(e.Name));
        stableSort(order, desc, [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    } else if (field == "size") {
        stableSort(order, desc, [&](uint32_t a, uint32_t b) { return list[a].Size < list[b].Size; });
    } else {
        stableSort(order, desc, [&](uint32_t a, uint32_t b) { return list[a].MTime < list[b].MTime; });
    }
    // The second stable sort, folders before everything else; a stable partition gives the same order.
    std::stable_partition(order.begin(), order.end(), [&](uint32_t i) { return list[i].IsDir; });
    return order;
}

void sortItems(std::vector<fileEntry>& list, std::string_view field, std::string_view direction) {
    std::vector<uint32_t> order = sortOrder(list, field, direction);
    std::vector<fileEntry> sorted;
    sorted.reserve(list.size());
    for (uint32_t i : order) sorted.push_back(std::move(list[i]));
    list = std::move(sorted);
}
