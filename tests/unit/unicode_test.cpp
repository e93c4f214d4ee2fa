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
