#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace util {
// Standard Base64 alphabet (RFC 4648), the last group padded with "=".
std::string base64Encode(std::string_view bytes);
// Decodes the standard alphabet; the final "=" padding may be left out. Nothing when the text
// holds another character or cannot be a whole encoding.
std::optional<std::string> base64Decode(std::string_view text);
}  // namespace util
