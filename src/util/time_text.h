#pragma once
#include <ctime>
#include <string>

namespace util {
// "YYYY-MM-DD hh:mm:ss" of calendar fields (for a time in the machine's time zone, see
// platform/local_time.h).
std::string dateTimeText(const std::tm& tm);
// The same layout for a time the file system does not keep: "0001-01-01 00:00:00".
inline constexpr const char* kZeroDateTime = "0001-01-01 00:00:00";
}  // namespace util
