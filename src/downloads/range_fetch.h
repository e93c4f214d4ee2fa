#pragma once
// One attempt at one byte range of a segmented transfer.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "downloads/download.h"

// Why an answer to a range was not taken.
struct RangeRefusal {
    enum Kind {
        none,
        wholeFile,   // 200 with the whole file to a range that does not start at byte 0
        otherRange,  // 206 for other bytes (or another size) than asked
        httpStatus,  // any other status: `status` and `reason` say which
    };
    Kind kind = none;
    long status = 0;
    std::string reason{};
};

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
    RangeRefusal* refusal = nullptr;  // set when the answer was not taken for what it is
    // Called with the size of every piece as it arrives, before the next is read; may wait (the
    // speed limits), so that the connection reads no faster than it lets it.
    std::function<void(size_t)> paced{};
    int receiveWindowBytes = 0;  // see http::Request
    const RequestHeaders* sent = nullptr;  // the job's own headers, when it has any
};

// How a range goes on after one piece of its answer.
enum class PieceEnd {
    More,       // go on reading
    RangeDone,  // the range needs nothing more from this connection
    Failed,     // the attempt failed (a write error, or bytes that cannot be placed)
};
// A positioned write into the target file; false when it failed.
using PieceWrite = std::function<bool(const char* data, size_t n, int64_t at)>;
// Takes the piece of the answer that lies at file offset `pos`: writes through `write` what the
// range still needs of it (never anything outside [from, to]) and says how to go on.
using PieceSink = std::function<PieceEnd(int64_t pos, const char* data, size_t n, const PieceWrite& write)>;

// Fetches [from, to] into the file, handing every piece to `sink`. True when the sink said the
// range is done or a stop was requested; false when the attempt failed and may be repeated.
// Accepted answers: 206 whose Content-Range starts at `from` (and names `total` when it names a
// size), or 200 when from is 0; anything else is a failed attempt, so the whole file's bytes of a
// 200 are never written at another range's offset.
bool downloadRange(const RangeRequest& r, const TransferTuning& t, const PieceSink& sink,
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
