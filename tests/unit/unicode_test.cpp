#include "util/unicode.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <string>

namespace {

std::string utf8(UChar32 c) {
    char buf[4];
    int32_t len = 0;
    U8_APPEND_UNSAFE(reinterpret_cast<uint8_t*>(buf), len, c);
    return std::string(buf, static_cast<size_t>(len));
}

}  // namespace

// The built-in tables must agree with ICU's simple mappings for every code point, so names sort
// and compare alike wherever the program runs.
TEST(Unicode, BuiltInTablesMatchIcuForEveryCodePoint) {
    int mismatches = 0;
    for (UChar32 c = 0; c <= 0x10FFFF && mismatches < 10; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string s = utf8(c);
        std::string lower = util::toLowerSimple(s), fold = util::foldCaseSimple(s);
        bool space = util::trimWhiteSpace(s).empty();
        if (lower != utf8(u_tolower(c)) || fold != utf8(u_foldCase(c, U_FOLD_CASE_DEFAULT)) ||
            space != static_cast<bool>(u_isUWhiteSpace(c))) {
            ADD_FAILURE() << "U+" << std::hex << c;
            ++mismatches;
        }
    }
}

TEST(Unicode, IllFormedBytesPassThroughUnchanged) {
    const std::string cases[] = {
        "\xC0\x80",          // overlong NUL
        "\xE0\x80\x81",      // overlong
        "\xED\xA0\x80",      // surrogate
        "\xF4\x90\x80\x80",  // past U+10FFFF
        "\xC3",              // cut short
        "A\x80Z",            // stray continuation byte between letters
        "\xFF\xFE",
    };
    for (const std::string& s : cases) {
        std::string lowered = s;
        for (char& ch : lowered)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
        EXPECT_EQ(util::toLowerSimple(s), lowered);
        EXPECT_EQ(util::foldCaseSimple(s), lowered);
        EXPECT_EQ(util::trimWhiteSpace(s), s);
    }
}

TEST(Unicode, MappingsAndTrimOnMixedText) {
    EXPECT_EQ(util::toLowerSimple("\xC3\x84pfel \xCE\xA3"), "\xC3\xA4pfel \xCF\x83");  // Äpfel Σ
    EXPECT_EQ(util::foldCaseSimple("Stra\xE1\xBA\x9E" "e"), "stra\xC3\x9F" "e");     // ẞ folds to ß
    EXPECT_EQ(util::toLowerSimple("\xC4\xB0"), "i");                                  // İ lowers to i
    EXPECT_EQ(util::foldCaseSimple("\xC4\xB0"), "\xC4\xB0");                          // İ has no simple folding
    EXPECT_TRUE(util::equalFoldSimple("\xC5\xBFystem", "SYSTEM"));                    // long s
    EXPECT_EQ(util::trimWhiteSpace("\xE2\x80\x83 a b\xC2\xA0\t"), "a b");             // em space, NBSP
    EXPECT_EQ(util::trimWhiteSpace("a\xC3"), "a\xC3");
    EXPECT_EQ(util::trimWhiteSpace(" \xC3 "), "\xC3");
}
