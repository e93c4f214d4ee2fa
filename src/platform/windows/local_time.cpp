#include "platform/local_time.h"

#include <time.h>

namespace platform {

Result<std::tm> localCalendar(int64_t secondsSinceEpoch) {
    __time64_t t = static_cast<__time64_t>(secondsSinceEpoch);
    std::tm tm {};
    if (int e = _localtime64_s(&tm, &t)) return errnoError(e);
    return tm;
}

}  // namespace platform
