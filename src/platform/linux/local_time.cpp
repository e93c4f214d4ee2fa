#include "platform/local_time.h"

namespace platform {

Result<std::tm> localCalendar(int64_t secondsSinceEpoch) {
    std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm tm {};
    if (!::localtime_r(&t, &tm)) return lastError();
    return tm;
}

}  // namespace platform
