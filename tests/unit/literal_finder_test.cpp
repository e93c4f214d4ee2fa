#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fs/literal_finder.h"

// Where the literal is found, ASCII case ignored, whichever byte of it the search runs on: at the
// start and the end, after near misses, with the looked-for byte's other case nowhere in the text.
TEST(LiteralFinder, FindsTheFirstPlaceIgnoringAsciiCase) {
    struct Case {
        const char* pattern;
        std::string text;
        size_t at;
    };
    const size_t none = std::string::npos;
    const std::vector<Case> cases = {
        {"gtk", "libgtk-3.so", 3}, {"gtk", "gt gtx GTK", 7},
        {"GTK", "xxgtk", 2},       {"uint64_t", "uint32_t uint64 UINT64_T", 16},
        {"a3f", "a3 a3e a3f", 7},  {"a3f", "a3", none},
        {"k", "kkk", 0},           {"zz", "zaz", none},
        {"end", "the end", 4},     {"abc", "", none},
        {"", "abc", none},         {"x_y", std::string(100000, 'x') + "x_y", 100000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LiteralFinder(c.pattern).find(c.text), c.at) << c.pattern << " in " << c.text.substr(0, 40);
    // On a lower-cased buffer only the lower case counts.
    EXPECT_EQ(LiteralFinder("gtk", false).find("GTK gtk"), 4u);
}
