#include "util/time_text.h"

#include <ctime>

namespace util {

std::string localDateTime(int64_t secondsSinceEpoch) {
    std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm tm {};
    if (!::localtime_r(&t, &tm)) return kZeroDateTime;
    char buf[64];
    size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return n ? std::string(buf, n) : std::string(kZeroDateTime);
}

}  // namespace util
