#include "util/unicode.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace util {
namespace {

template <class Map>
std::string mapSimple(std::string_view s, Map map) {
    std::string out;
    out.reserve(s.size());
    int32_t i = 0, n = static_cast<int32_t>(s.size());
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    while (i < n) {
        if (p[i] < 0x80) {  // ASCII fast path
            char c = static_cast<char>(p[i]);
            char m = static_cast<char>(map(static_cast<UChar32>(c)));
            out += m;
            ++i;
            continue;
        }
        int32_t start = i;
        UChar32 c;
        U8_NEXT(p, i, n, c);
        if (c < 0) {
            out.append(s.data() + start, static_cast<size_t>(i - start));
            continue;
        }
        UChar32 m = map(c);
        char buf[4];
        int32_t len = 0;
        U8_APPEND_UNSAFE(reinterpret_cast<uint8_t*>(buf), len, m);
        out.append(buf, static_cast<size_t>(len));
    }
    return out;
}

}  // namespace

std::string toLowerSimple(std::string_view s) {
    return mapSimple(s, [](UChar32 c) { return u_tolower(c); });
}

std::string foldCaseSimple(std::string_view s) {
    return mapSimple(s, [](UChar32 c) { return u_foldCase(c, U_FOLD_CASE_DEFAULT); });
}

bool equalFoldSimple(std::string_view a, std::string_view b) { return foldCaseSimple(a) == foldCaseSimple(b); }

std::string_view trimWhiteSpace(std::string_view s) {
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    int32_t begin = 0, end = static_cast<int32_t>(s.size());
    while (begin < end) {
        int32_t next = begin;
        UChar32 c;
        U8_NEXT(p, next, end, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        begin = next;
    }
    while (end > begin) {
        int32_t prev = end;
        UChar32 c;
        U8_PREV(p, begin, prev, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = prev;
    }
    return s.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

}  // namespace util
