#include "util/name_charset.h"

#include <cstdint>

#include "util/unicode.h"

namespace util {
namespace {

bool ascii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// What a name's bytes hold read as Shift-JIS: false when they are not well-formed; `words`
// counts pairs of adjacent double-byte characters (Japanese names are seldom one kana or kanji
// long, while a European name in code page 437 forms a double-byte character only now and then,
// from an accented letter and the letter after it); `halfWidth` counts single half-width katakana,
// which is where Cyrillic letters in code page 866 fall.
bool shiftJis(const std::string& s, int& words, int& halfWidth) {
    bool previousDouble = false;
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            previousDouble = false;
            ++i;
            continue;
        }
        if (c >= 0xA1 && c <= 0xDF) {
            ++halfWidth;
            previousDouble = false;
            ++i;
            continue;
        }
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        if (!lead || i + 1 >= s.size()) return false;
        // libarchive turns a backslash into "/" in names from DOS and Windows before they reach us, and
        // 0x5C is the second byte of many characters (表, ソ).
        auto t = static_cast<unsigned char>(s[i + 1]);
        if ((t < 0x40 && t != '/') || t == 0x7F || t > 0xFC) return false;
        if (previousDouble) ++words;
        previousDouble = true;
        i += 2;
    }
    return true;
}

// Letters in code page 437: the accented Latin letters 0x80-0x9A and 0xA0-0xA5, and ß at 0xE1.
bool letter437(unsigned char c) { return (c >= 0x80 && c <= 0x9A) || (c >= 0xA0 && c <= 0xA5) || c == 0xE1; }
// Letters in code page 866: А-я at 0x80-0xAF and 0xE0-0xEF, Ё, ё and the Ukrainian and
// Belarusian letters at 0xF0-0xF7.
bool letter866(unsigned char c) { return (c >= 0x80 && c <= 0xAF) || (c >= 0xE0 && c <= 0xF7); }

}  // namespace

std::string guessNameCharset(const std::vector<std::string>& rawNames) {
    std::vector<const std::string*> foreign;
    bool any = false;
    for (const auto& name : rawNames) {
        if (ascii(name)) continue;
        any = true;
        if (!validUtf8(name)) foreign.push_back(&name);
    }
    if (!any) return "";
    if (foreign.empty()) return "UTF-8";
    int words = 0, halfWidth = 0;
    bool allShiftJis = true;
    for (const auto* name : foreign) allShiftJis = allShiftJis && shiftJis(*name, words, halfWidth);
    if (allShiftJis && words > 0 && words >= halfWidth) return "CP932";
    int latin = 0, cyrillic = 0;
    for (const auto* name : foreign)
        for (unsigned char c : *name) {
            latin += letter437(c);
            cyrillic += letter866(c);
        }
    return cyrillic > latin ? "CP866" : "CP437";
}

std::string latin1Bytes(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
            out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
            ++i;
        } else {
            return "";
        }
    }
    return out;
}

}  // namespace util
