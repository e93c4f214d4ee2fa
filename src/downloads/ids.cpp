#include "downloads/ids.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/local_time.h"
#include "platform/random.h"

std::string randID() {
    try {
        return platform::randomHex(4);
    } catch (...) {
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
        char buf[9];
        std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(static_cast<uint64_t>(ns) & 0xffffffffu));
        return buf;
    }
}

std::string nowStamp() { return platform::localDateTime(std::time(nullptr)); }
