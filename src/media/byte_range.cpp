/*
 * Turns a Range header into one span of bytes. parseRange strips the unit, then walks the
 * comma-separated list, splitting each item at its first dash and keeping one result in chosen. An
 * item that does not parse ends the walk with a default ByteRange, whose kind is Whole, even when
 * an earlier item was good.
 */
#include "media/byte_range.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>

namespace media {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Digits only; saturates at the largest 64-bit value. Nothing for an empty or non-digit text.
std::optional<int64_t> readNumber(std::string_view s) {
    if (s.empty()) return std::nullopt;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        int d = c - '0';
        // Tests before multiplying, so v never overflows. At v = 922337203685477580 a 7 still fits
        // and gives exactly kMax, while an 8 saturates; further digits then leave it at kMax.
        v = v > (kMax - d) / 10 ? kMax : v * 10 + d;
    }
    return v;
}

bool startsWithBytesUnit(std::string_view s) {
    constexpr std::string_view kUnit = "bytes=";
    if (s.size() < kUnit.size()) return false;
    for (size_t i = 0; i < kUnit.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != kUnit[i]) return false;
    return true;
}

}  // namespace

ByteRange parseRange(std::string_view header, int64_t size) {
    header = trim(header);
    if (header.empty() || !startsWithBytesUnit(header)) return {};
    std::string_view list = header.substr(6);
    if (trim(list).empty()) return {};

    std::optional<ByteRange> chosen;
    while (true) {
        auto comma = list.find(',');
        std::string_view spec = trim(list.substr(0, comma));
        auto dash = spec.find('-');
        if (dash == std::string_view::npos) return {};
        std::string_view first = trim(spec.substr(0, dash)), last = trim(spec.substr(dash + 1));
        ByteRange r{ByteRange::Unsatisfiable};
        if (first.empty()) {  // suffix: the last N bytes
            auto n = readNumber(last);
            if (!n) return {};
            // With size 1000, "-200" gives 800 to 999 and "-5000" gives 0 to 999.
            if (*n > 0 && size > 0) r = {ByteRange::Partial, *n >= size ? 0 : size - *n, size - 1};
        } else {
            auto a = readNumber(first);
            auto b = last.empty() ? std::optional<int64_t>(size - 1) : readNumber(last);
            if (!a || !b) return {};
            if (*a < size && *b >= *a) r = {ByteRange::Partial, *a, std::min(*b, size - 1)};
        }
        // A satisfiable range replaces an unsatisfiable one but never an earlier satisfiable one:
        // with size 100, "bytes=200-300,0-9" gives 0 to 9.
        if (!chosen || (chosen->kind == ByteRange::Unsatisfiable && r.kind == ByteRange::Partial)) chosen = r;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return *chosen;
}

}  // namespace media
