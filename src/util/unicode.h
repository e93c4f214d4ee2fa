#pragma once
#include <string>
#include <string_view>

namespace util {
// Simple (one-to-one) Unicode mappings over UTF-8 text; invalid bytes pass through unchanged.
std::string toLowerSimple(std::string_view s);
std::string foldCaseSimple(std::string_view s);
bool equalFoldSimple(std::string_view a, std::string_view b);
// Appends the UTF-8 form of a code point (no surrogate, at most U+10FFFF).
void appendUtf8(std::string& out, char32_t c);
// Whether the bytes are well-formed UTF-8 (no overlong form, surrogate or code point past U+10FFFF).
bool validUtf8(std::string_view s);
// The text without Unicode white space (the White_Space property) at either end.
std::string_view trimWhiteSpace(std::string_view s);
}  // namespace util
