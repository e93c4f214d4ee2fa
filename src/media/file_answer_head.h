#pragma once
// The head of an answer that carries a file's bytes, written straight into text: every request a
// media element makes gets one, and built field by field (Beast's fields, then a stream) it cost
// more than everything else that comes before the answer's first byte.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace media {

// On every answer: never sniffed into something else, and never a document with powers of its own.
inline constexpr std::pair<std::string_view, std::string_view> kSafetyFields[] = {
    {"X-Content-Type-Options", "nosniff"},
    {"Content-Security-Policy", "sandbox; default-src 'none'"},
};

struct FileAnswer {
    unsigned version = 11;  // of the request: 10 or 11
    bool keepAlive = false;
    std::string_view type;  // Content-Type
    bool partial = false;   // 206 with a Content-Range of first-last/size, else 200
    int64_t first = 0, last = -1, size = 0;
    int64_t length = 0;     // Content-Length
};

// The same fields, in the same order, as Beast writes for a response with these values.
std::string fileAnswerHead(const FileAnswer& a);

}  // namespace media
