#pragma once
// Times in the machine's time zone.
#include <cstdint>
#include <ctime>
#include <string>

#include "platform/result.h"

namespace platform {
// The calendar fields of a time in seconds since 1970-01-01 UTC, in the machine's time zone (TZ
// where set); fails for a time the system cannot convert.
Result<std::tm> localCalendar(int64_t secondsSinceEpoch);

// "YYYY-MM-DD hh:mm:ss" of that time in the machine's time zone; util::kZeroDateTime when it
// cannot be converted.
std::string localDateTime(int64_t secondsSinceEpoch);
}  // namespace platform
