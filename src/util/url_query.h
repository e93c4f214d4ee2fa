#pragma once
// Pieces of request handling shared by the loopback servers.
#include <string>
#include <string_view>

namespace util {
// Compares in time that depends only on the lengths, so a token cannot be guessed byte by byte.
bool constantTimeEqual(const std::string& a, const std::string& b);
// "%41" -> "A", "+" -> " "; a "%" not followed by two hex digits stays as it is.
std::string percentDecode(std::string_view s);
// The percent-decoded value of `key` in the query of a request target; "" when absent.
std::string queryParam(const std::string& target, const std::string& key);
// Sets `value` to the percent-decoded value of `key` in a request target's query. False when the
// key is missing or its value holds a malformed escape, an escaped NUL or is not UTF-8.
bool strictQueryParam(const std::string& target, const std::string& key, std::string& value);
}  // namespace util
