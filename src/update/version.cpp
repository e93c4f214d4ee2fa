#include "update/version.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "util/unicode.h"

namespace {

// The first three parts of a version text as numbers.
std::array<int64_t, 3> versionParts(std::string_view v) {
    v = util::trimWhiteSpace(v);
    if (!v.empty() && v.front() == 'v') v.remove_prefix(1);
    std::array<int64_t, 3> parts{0, 0, 0};
    for (size_t i = 0; i < parts.size(); ++i) {
        size_t dot = v.find('.');
        std::string_view part = util::trimWhiteSpace(v.substr(0, dot));
        if (part.size() > 1 && part[0] == '+' && part[1] != '-') part.remove_prefix(1);  // one sign only
        int64_t n = 0;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
        if (ec == std::errc() && end == part.data() + part.size() && !part.empty()) parts[i] = n;
        if (dot == std::string_view::npos) break;
        v.remove_prefix(dot + 1);
    }
    return parts;
}

}  // namespace

int compareSemver(std::string_view a, std::string_view b) {
    auto x = versionParts(a), y = versionParts(b);
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] != y[i]) return x[i] > y[i] ? 1 : -1;  // the sign only: a difference could overflow
    return 0;
}
