// Random hex digits over the system's random source: the same on every system.
#include "platform/random.h"

namespace platform {

std::string randomHex(size_t n) {
    static const char hex[] = "0123456789abcdef";
    std::string bytes = randomBytes(n), out;
    out.reserve(2 * n);
    for (unsigned char c : bytes) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

}  // namespace platform
