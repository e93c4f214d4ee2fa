#pragma once
// The program's version and the comparison of version texts.
#include <string_view>

inline constexpr std::string_view kCurrentVersion = "2.0.0";

// Above 0 when `a` is newer than `b`, 0 when equal, below 0 when older. Only the first three
// dot-separated parts count; one leading "v" is ignored; a part that is missing or not a decimal
// integer counts as 0.
int compareSemver(std::string_view a, std::string_view b);
