#pragma once
// One attempt at one byte range of a segmented transfer.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "downloads/download.h"

struct RangeRequest {
    std::string url;
    std::string nativePath;  // target file, already at its full length
    int64_t from = 0;        // first byte wanted
    int64_t to = 0;          // last byte wanted (inclusive)
    int64_t total = 0;       // size of the whole file
    // The file's validator (validator.h): sent as If-Range. An answer that shows the file is no
    // longer that version (a 200, or another validator) sets *changed and ends the attempt as a
    // stop would; nothing of it is written.
    std::string validator;
    std::atomic<bool>* changed = nullptr;
};

// Fetches [from, to] into the file with positioned writes, calling onBytes(n) after each write.
// True when the range is complete or a stop was requested; false when the attempt failed and may
// be repeated. Never writes outside [from, to]. Accepted answers: 206 whose Content-Range starts
// at `from` (and names `total` when it names a size), or 200 when from is 0; anything else is a
// failed attempt, so the whole file's bytes of a 200 are never written at another range's offset.
bool downloadRange(const RangeRequest& r, const TransferTuning& t, const std::function<void(int64_t)>& onBytes,
                   const std::function<bool()>& stop);

// Content-Range "bytes a-b/t" of an answer to a request starting at `from`: true when a == from,
// a <= b, and t is "*" or `total`.
bool contentRangeMatches(const std::string& value, int64_t from, int64_t total);

// Tests `stop` at most once per `every`; once it has said yes, it keeps saying yes.
struct PolledStop {
    std::function<bool()> stop;
    std::chrono::milliseconds every;
    SteadyTime last{};
    bool stopped = false;
    bool operator()() {
        if (stopped) return true;
        auto now = std::chrono::steady_clock::now();
        if (now - last < every) return false;
        last = now;
        return stopped = stop();
    }
};
