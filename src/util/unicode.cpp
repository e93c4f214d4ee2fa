#include "util/unicode.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

// The case tables are built into the program rather than taken from ICU so that every system,
// Windows included, sorts and compares names by the same Unicode version.
namespace util {
namespace {

struct CaseRun {
    char32_t first, last;
    int32_t delta;
    int32_t step;  // 1: every code point of the run; 2: every second one
};
struct SpaceRange {
    char32_t first, last;
};

#include "util/unicode_tables.inc"

template <size_t N>
char32_t mapByRuns(const CaseRun (&runs)[N], char32_t c) {
    auto it = std::upper_bound(std::begin(runs), std::end(runs), c,
                               [](char32_t v, const CaseRun& r) { return v < r.first; });
    if (it == std::begin(runs)) return c;
    const CaseRun& r = *std::prev(it);
    if (c > r.last || (c - r.first) % static_cast<char32_t>(r.step) != 0) return c;
    return static_cast<char32_t>(static_cast<int32_t>(c) + r.delta);
}

bool isWhiteSpace(char32_t c) {
    auto it = std::upper_bound(std::begin(kWhiteSpace), std::end(kWhiteSpace), c,
                               [](char32_t v, const SpaceRange& r) { return v < r.first; });
    return it != std::begin(kWhiteSpace) && c <= std::prev(it)->last;
}

constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one well-formed UTF-8 sequence at s[i] (no overlong forms, surrogates or values past
// U+10FFFF) and advances i; anything else yields kInvalid and advances one byte.
char32_t decodeNext(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    size_t len = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 ? 2 : 0;
    if (len == 0 || b0 > 0xF4 || i + len > s.size()) {
        ++i;
        return kInvalid;
    }
    char32_t c = b0 & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
        uint8_t b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kInvalid;
        }
        c = (c << 6) | (b & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return kInvalid;
    }
    i += len;
    return c;
}

// The start of the last whole sequence ending at `end` (or end - 1 when it is not one).
size_t previousStart(std::string_view s, size_t begin, size_t end) {
    size_t start = end - 1;
    while (start > begin && end - start < 4 && (static_cast<uint8_t>(s[start]) & 0xC0) == 0x80) --start;
    size_t i = start;
    if (decodeNext(s, i) != kInvalid && i == end) return start;
    return end - 1;
}

template <size_t N>
std::string mapSimple(std::string_view s, const CaseRun (&runs)[N]) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        uint8_t b = static_cast<uint8_t>(s[i]);
        if (b < 0x80) {  // ASCII fast path
            out += static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
            ++i;
            continue;
        }
        size_t start = i;
        char32_t c = decodeNext(s, i);
        if (c == kInvalid) {
            out.append(s.substr(start, i - start));
            continue;
        }
        appendUtf8(out, mapByRuns(runs, c));
    }
    return out;
}

}  // namespace

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string toLowerSimple(std::string_view s) { return mapSimple(s, kLowerRuns); }

std::string foldCaseSimple(std::string_view s) { return mapSimple(s, kFoldRuns); }

bool equalFoldSimple(std::string_view a, std::string_view b) { return foldCaseSimple(a) == foldCaseSimple(b); }

std::string_view trimWhiteSpace(std::string_view s) {
    size_t begin = 0, end = s.size();
    while (begin < end) {
        size_t next = begin;
        char32_t c = decodeNext(s, next);
        if (c == kInvalid || !isWhiteSpace(c)) break;
        begin = next;
    }
    while (end > begin) {
        size_t prev = previousStart(s, begin, end);
        size_t i = prev;
        char32_t c = decodeNext(s, i);
        if (c == kInvalid || i != end || !isWhiteSpace(c)) break;
        end = prev;
    }
    return s.substr(begin, end - begin);
}

bool validUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) {
            auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

}  // namespace util
