#pragma once
#include <string>
#include <string_view>

namespace util {
// Standard Base64 alphabet (RFC 4648), the last group padded with "=".
std::string base64Encode(std::string_view bytes);
}  // namespace util
