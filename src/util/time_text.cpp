#include "util/time_text.h"

namespace util {

std::string dateTimeText(const std::tm& tm) {
    char buf[64];
    size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return n ? std::string(buf, n) : std::string(kZeroDateTime);
}

}  // namespace util
