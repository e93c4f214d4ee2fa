/*
 * Formats a timestamp as local date and time, with a fixed text when conversion fails.
 */
#include "platform/local_time.h"

#include "util/time_text.h"

namespace platform {

std::string localDateTime(int64_t secondsSinceEpoch) {
    auto tm = localCalendar(secondsSinceEpoch);
    return tm ? util::dateTimeText(*tm) : std::string(util::kZeroDateTime);
}

}  // namespace platform
