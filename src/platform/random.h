#pragma once
#include <string>

namespace platform {
// n bytes from the system's cryptographic random source.
std::string randomBytes(size_t n);
// n random bytes as 2n lower-case hex digits.
std::string randomHex(size_t n);
}  // namespace platform
