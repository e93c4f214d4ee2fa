#pragma once
// Asks a server for a file's size and whether it serves byte ranges.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "downloads/request_headers.h"

struct ProbeResult {
    int64_t size = 0;      // -1 or 0 when unknown
    bool ranges = false;   // byte ranges accepted
    bool stopped = false;  // `stop` said yes: size and ranges tell nothing
    std::map<std::string, std::string> headers;  // of the answer that told size and ranges
    // The server refused the file: the status of its final answer (after redirects) and that
    // answer's status text. 0 when it answered with the file or did not answer at all.
    long refusal = 0;
    std::string reason{};
};

// HEAD first; when that does not tell both, a one-byte ranged GET, whose status decides whether
// the server gives the file at all (only a 200 or a 206 does; a 416 is an empty file). `stop` is polled while either
// request waits (as often as the transfer's own stop test, about once a second on a silent
// connection); when it says yes the probe ends at once.
ProbeResult probeTotalRange(const std::string& url, long timeoutMs, const std::function<bool()>& stop = {},
                            const RequestHeaders& sent = {});

// A whole decimal number (blanks around it allowed), or -1.
int64_t parseDecimal(const std::string& s);
// The size after the last "/" of a Content-Range value; -1 when it is not a number.
int64_t contentRangeTotal(const std::string& value);
