#include "platform/handoff_channel.h"

#include <cstdint>
#include <cstdio>

namespace platform {

std::string handoffChannelName(const std::string& profileFolder) {
    // FNV-1a: the same folder gives the same name in every program of it.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : profileFolder) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return std::string("oskeli-") + out;
}

}  // namespace platform
