#include "util/url_query.h"

#include <cstdint>
#include <optional>

#include "util/unicode.h"

namespace util {

bool constantTimeEqual(const std::string& a, const std::string& b) {
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    const std::string& cmp = a.size() == b.size() ? b : a;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ cmp[i]);
    return diff == 0;
}

static int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else if (s[i] == '+') {
            out += ' ';
        } else {
            out += s[i];
        }
    }
    return out;
}

namespace {

// The raw value of the first pair of the target's query whose key passes `keyMatches(key,
// hasValue)`; nothing when none does.
template <class KeyMatches>
std::optional<std::string_view> rawQueryValue(std::string_view target, KeyMatches keyMatches) {
    auto q = target.find('?');
    if (q == std::string_view::npos) return std::nullopt;
    std::string_view rest = target.substr(q + 1);
    while (!rest.empty()) {
        auto amp = rest.find('&');
        std::string_view pair = rest.substr(0, amp);
        auto eq = pair.find('=');
        if (keyMatches(pair.substr(0, eq), eq != std::string_view::npos))
            return eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    return std::nullopt;
}

}  // namespace

std::string queryParam(const std::string& target, const std::string& key) {
    auto raw = rawQueryValue(target, [&](std::string_view k, bool) { return percentDecode(k) == key; });
    return raw ? percentDecode(*raw) : "";
}

bool strictQueryParam(const std::string& target, const std::string& key, std::string& value) {
    auto raw = rawQueryValue(target, [&](std::string_view k, bool hasValue) { return hasValue && k == key; });
    if (!raw) return false;
    value.clear();
    for (size_t i = 0; i < raw->size(); ++i) {
        char ch = (*raw)[i];
        if (ch == '%') {
            if (i + 2 >= raw->size()) return false;
            int hi = hexValue((*raw)[i + 1]), lo = hexValue((*raw)[i + 2]);
            if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return false;
            value += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            value += ch == '+' ? ' ' : ch;
        }
    }
    return util::validUtf8(value);
}

}  // namespace util
