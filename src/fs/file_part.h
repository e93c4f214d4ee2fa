#pragma once
// A stretch of a regular file for the page (a PDF the preview reads in the pieces it needs).
#include <cstdint>
#include <string>

// The most one call reads.
constexpr int64_t kMaxFilePartBytes = 4 * 1024 * 1024;

// Up to `length` bytes (at most kMaxFilePartBytes) of the regular file at `path` from `offset`, as
// Base64; "" for anything that is no regular file, a negative offset or length, or a failed read.
std::string readFilePartBase64(const std::string& path, int64_t offset, int64_t length);
