#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace util {
// Replaces the file atomically: writes a temporary file in the same folder, flushes it to disk and
// renames it over the target, mode 0644. A crash at any point leaves the old file or the new one.
// Without `flush` the file is not forced to disk: a killed process still leaves the old file or the
// new one, at a fraction of the cost, but a system crash may lose the newest version.
bool writeFileAtomic(const std::string& nativePath, std::string_view bytes, bool flush = true);
// The whole file, or nothing when it cannot be read.
std::optional<std::string> readFile(const std::string& nativePath);
}  // namespace util
