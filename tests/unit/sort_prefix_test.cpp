#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fs/sort.h"
#include "fs/sort_order.h"

// The start of a long list in sort order is the start of the whole sort, for every field and
// direction, ties (equal names, sizes, times) and folders included.
TEST(SortPrefix, TheFirstEntriesAreThoseOfTheWholeSort) {
    std::mt19937 rng(7);
    std::vector<fileEntry> list;
    const std::vector<std::string> names = {"b.txt", "A.txt", "a.txt", "c", "B.pdf", "z.PDF", "é.txt", "x"};
    for (int i = 0; i < 500; ++i) {
        fileEntry e;
        e.Name = names[rng() % names.size()];
        e.IsDir = rng() % 5 == 0;
        e.Size = e.IsDir ? 0 : static_cast<int64_t>(rng() % 4);
        e.MTime = static_cast<double>(rng() % 3);
        list.push_back(e);
    }
    struct Rows {
        const std::vector<fileEntry>& list;
        size_t count() const { return list.size(); }
        std::string_view name(size_t i) const { return list[i].Name; }
        bool isDir(size_t i) const { return list[i].IsDir; }
        int64_t bytes(size_t i) const { return list[i].Size; }
        double mtime(size_t i) const { return list[i].MTime; }
    };
    for (const char* field : {"name", "type", "size", "date"})
        for (const char* direction : {"asc", "desc"})
            for (size_t limit : {0, 1, 37, 499, 500, 900}) {
                std::vector<uint32_t> whole = sortOrder(list, field, direction);
                whole.resize(std::min(limit, whole.size()));
                EXPECT_EQ(firstInSortOrder(Rows{list}, field, direction, limit), whole)
                    << field << " " << direction << " " << limit;
            }
}
