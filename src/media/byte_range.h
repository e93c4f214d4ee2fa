#pragma once
// The Range header of a request for a file of known size, single ranges only.
#include <cstdint>
#include <string_view>

namespace media {

struct ByteRange {
    enum Kind { Whole, Partial, Unsatisfiable };
    Kind kind = Whole;
    int64_t start = 0;  // Partial: first and last byte, both inside the file
    int64_t end = -1;
};

// "bytes=A-B" (B clamped to the last byte), "bytes=A-" (to the end) and "bytes=-N" (the last N
// bytes). Of a list of ranges the first that the file can satisfy is served. A start past the end,
// an end before the start, "-0" or any range of an empty file cannot be satisfied. A header that
// is empty, names another unit or does not parse is ignored: the whole file is sent. Numbers too
// large for 64 bits read as the largest one.
ByteRange parseRange(std::string_view header, int64_t size);

}  // namespace media
