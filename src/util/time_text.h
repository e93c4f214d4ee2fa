#pragma once
#include <cstdint>
#include <string>

namespace util {
// "YYYY-MM-DD hh:mm:ss" of a time in seconds since 1970-01-01 UTC, in the machine's time zone.
std::string localDateTime(int64_t secondsSinceEpoch);
// The same layout for a time the file system does not keep: "0001-01-01 00:00:00".
inline constexpr const char* kZeroDateTime = "0001-01-01 00:00:00";
}  // namespace util
