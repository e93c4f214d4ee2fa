#pragma once
// For the platform layer only: this system's mapping of a page path onto its own path text, which
// toNativePath (platform/paths.h) checks and wraps. Everything above platform/ uses toNativePath.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Windows (or POSIX) path to native text. Returns "" for what cannot be mapped: UNC paths, an
// unknown drive letter, and relative paths (".", "a\b", "..", "C:a", ""), which would otherwise
// name something below wherever this process happens to run.
std::string toNative(std::string_view path);

// How many times the drive table has been read from the system since the process started: for
// checks that a conversion does not read it again for every path.
uint64_t mountTableReads();

}  // namespace platform
