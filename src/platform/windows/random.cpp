#include "platform/random.h"

#include <windows.h>
#include <bcrypt.h>

#include <stdexcept>

namespace platform {

std::string randomBytes(size_t n) {
    std::string out(n, '\0');
    size_t got = 0;
    while (got < n) {
        ULONG step = static_cast<ULONG>(std::min<size_t>(n - got, 1u << 30));
        if (BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(out.data() + got), step,
                            BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
            throw std::runtime_error("no random source");
        got += step;
    }
    return out;
}

}  // namespace platform
