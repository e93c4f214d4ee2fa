#include "fs/sort.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "fs/sort_order.h"
#include "util/unicode.h"

std::string_view extensionOf(std::string_view name) {
    auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
}

namespace sort_detail {

void LowerKeys::add(std::string_view s) {
    bool ascii = std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        for (char c : s) text += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    } else {
        text += util::toLowerSimple(s);
    }
    off.push_back(static_cast<uint32_t>(text.size()));
}

}  // namespace sort_detail

namespace {

struct EntryRows {
    const std::vector<fileEntry>& list;
    size_t count() const { return list.size(); }
    std::string_view name(size_t i) const { return list[i].Name; }
    bool isDir(size_t i) const { return list[i].IsDir; }
    int64_t bytes(size_t i) const { return list[i].Size; }
    double mtime(size_t i) const { return list[i].MTime; }
};

}  // namespace

std::vector<uint32_t> sortOrder(const std::vector<fileEntry>& list, std::string_view field, std::string_view direction) {
    return sortOrderOf(EntryRows{list}, field, direction);
}

void sortItems(std::vector<fileEntry>& list, std::string_view field, std::string_view direction) {
    std::vector<uint32_t> order = sortOrder(list, field, direction);
    std::vector<fileEntry> sorted;
    sorted.reserve(list.size());
    for (uint32_t i : order) sorted.push_back(std::move(list[i]));
    list = std::move(sorted);
}
