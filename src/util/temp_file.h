#pragma once
#include <string>
#include <string_view>

namespace util {
// Creates a new file in `dir` named after `pattern` with its "*" replaced by a random decimal
// number (never reusing an existing file), writes the bytes and returns its native path; ""
// when no file could be created.
std::string writeTempFile(const std::string& dir, std::string_view pattern, std::string_view bytes);
}  // namespace util
