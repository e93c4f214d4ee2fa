#pragma once
// The byte ranges of one segmented run while its connections work on them. A connection takes a
// range nobody fetches; when there is none, it splits the range in flight that will take longest
// and fetches the split-off end; near the end it fetches a range that has stopped moving a second
// time, beside the first connection. Guarded by the run's segment lock (`mu`).
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "downloads/download.h"
#include "downloads/part_file.h"

// One range and the connections on it.
struct RangeSlot {
    segState s;
    int owners = 0;          // connections fetching it: one, or two in the end-game
    bool gaveUp = false;     // its connection used up its attempts; nobody takes it again
    bool duplicated = false; // a second connection was sent once; never a second time
    int restarts = 0;        // times its request was sent again for being far slower than others
    int64_t writingEnd = 0;  // end (exclusive) of the write in progress, 0 when none
    SteadyTime lastMove{};   // last time Done grew, or a connection took the range
    // Bytes written since `rateSince`, when its current connection took it: the rate that
    // decides which range is split and where.
    SteadyTime rateSince{};
    int64_t rateBytes = 0;
    // Held from the choice of bytes to write until they are counted, so that with two connections
    // on the range Done only ever grows over bytes that are on disk. Never held with `mu`'s waits.
    std::mutex writeMu;
};

// What a connection is to do next.
struct RangeWork {
    enum Kind {
        Fetch,      // fetch `slot` (a range nobody had, or the split-off end of one)
        Duplicate,  // fetch `slot` beside its stalled connection
        Wait,       // nothing now; a range in flight may need help later
        Finished,   // no range needs a connection any more
    } kind = Finished;
    RangeSlot* slot = nullptr;
};

// Which part of an arriving piece a connection writes.
struct PieceClaim {
    int64_t at = 0;     // file offset of the first byte to write
    int64_t count = 0;  // bytes to write from `at`; 0: none (another connection wrote them)
    bool finished = false;  // the range is complete: this connection has nothing more to do
    bool gap = false;       // the piece starts past the range's next byte: it cannot be used
};

struct RangeTable {
    std::mutex mu;
    std::deque<RangeSlot> slots;  // in the order they were made (a split appends), not file order
    int64_t doneSum = 0;          // Done over every range

    // Takes the ranges of a resume file or a fresh plan.
    void reset(const std::vector<segState>& segs);

    // Chooses work for a connection whose last range ran at `askerRate` bytes per second (0:
    // unknown). Caller holds `mu`.
    RangeWork nextLocked(double askerRate, SteadyTime now, const TransferTuning& t);
    // A connection leaves its range; `failed`: it used up its attempts.
    void release(RangeSlot& slot, bool failed);

    // With slot.writeMu held: which part of the piece [pos, pos + n) to write. Sets the
    // write in progress, which `wrote` ends.
    PieceClaim claim(RangeSlot& slot, int64_t pos, int64_t n);
    // With slot.writeMu held: the claimed bytes were written (`ok`) or not. Returns whether the
    // range is now complete; `doneNow` gets Done over every range.
    bool wrote(RangeSlot& slot, const PieceClaim& c, bool ok, SteadyTime now, int64_t& doneNow);

    // Whether the one connection on `slot` has been so much slower than the other requests in
    // flight for so long that its request should be sent again (see TransferTuning).
    bool straggling(RangeSlot& slot, SteadyTime now, const TransferTuning& t);
    // The request of `slot` is sent again: its rate is judged afresh.
    void restarted(RangeSlot& slot, SteadyTime now);

    // The next byte to fetch and the last byte of the range, read together.
    segState read(RangeSlot& slot);
    bool complete(RangeSlot& slot);
    bool allComplete();
    int64_t done();

    // The ranges in file order, as the resume file holds them: a complete range is folded into
    // the range after it, so that the list stays short however often ranges were split.
    std::vector<segState> snapshot();
};

// Where a range in flight with `left` bytes to fetch is split, as the length of the end part the
// new connection takes: half, or more when the running connection is slower than the new one
// (both then end about together); never less than half, and the running connection keeps at
// least a quarter of `minSplit`. 0 when the new part would be under `minSplit`, or when it would
// be half of a range under 2 x `minSplit`. Rates in bytes per second; a negative or zero running
// rate (unknown, or standing still) gives half.
int64_t splitLength(int64_t left, double runningRate, double newRate, int64_t minSplit);
