#pragma once
// A speed limit shared by every connection it covers (a job's, or all downloads'): a token bucket
// in which each piece received books its own slot in time. However many connections draw on it,
// the bytes keep to the rate; a connection waits only as long as its own piece needs.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

#include "util/mutex.h"

struct SpeedLimit {
    using Clock = std::chrono::steady_clock;

    // Bytes per second; 0 (or less) lifts the limit. Takes effect for pieces already waiting.
    void set(int64_t bytesPerSecond);
    int64_t rate() const { return rate_.load(std::memory_order_relaxed); }
    // Books `n` bytes: the time by which they fit the limit (now or earlier when they already do,
    // Clock::time_point{} without a limit).
    Clock::time_point book(int64_t n);
    uint64_t changes() const { return changes_.load(); }

    // Connections that draw on this limit now (see Drawing): their share sizes their buffers.
    std::atomic<int> connections{0};
    struct Drawing {
        SpeedLimit& l;
        explicit Drawing(SpeedLimit& limit) : l(limit) { l.connections.fetch_add(1); }
        ~Drawing() { l.connections.fetch_sub(1); }
        Drawing(const Drawing&) = delete;
        Drawing& operator=(const Drawing&) = delete;
    };

    // What an idle bucket may let through at once: a connection's first piece after a pause is
    // not held up, and a burst never adds more than this much to any span of time.
    static constexpr std::chrono::milliseconds kBurst{100};
    // The shortest wait a connection makes (see keepToLimits).
    static constexpr std::chrono::milliseconds kLeastWait{20};

private:
    std::atomic<int64_t> rate_{0};
    std::atomic<uint64_t> changes_{0};
    util::Mutex mu_;
    Clock::time_point next_ GUARDED_BY(mu_){};  // when the bytes booked so far have all passed
};

// Waits until `n` bytes just received fit both limits. Returns early when `stop` says so (tested
// at least every `poll`) or when either limit changes, so that a raised or lifted limit applies at
// once. Without any limit it returns at once, taking no lock.
void keepToLimits(SpeedLimit& own, SpeedLimit& all, int64_t n, const std::function<bool()>& stop,
                  std::chrono::milliseconds poll);

// The receive buffer for a connection under these limits (0 without any): a tenth of a second of
// its share (each limit's rate over the connections drawing on it, the smaller), which the
// system doubles, within
// [16 KiB, 4 MiB]. A connection then keeps to its share over a path of up to 200 ms, what is
// taken in past the limit while the connections start stays small, and the server sends in
// steps of a fifth of a second (a receiver opens a closed window by half its buffer at a time).
int receiveWindowFor(const SpeedLimit& own, const SpeedLimit& all);
