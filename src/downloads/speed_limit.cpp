#include "downloads/speed_limit.h"

#include <algorithm>
#include <thread>

void SpeedLimit::set(int64_t bytesPerSecond) {
    util::MutexLock lk(mu_);
    rate_.store(std::max<int64_t>(0, bytesPerSecond));
    // Neither the debt nor the credit of the old rate carries over.
    next_ = Clock::now();
    changes_.fetch_add(1);
}

SpeedLimit::Clock::time_point SpeedLimit::book(int64_t n) {
    int64_t r = rate();
    if (r <= 0 || n <= 0) return {};
    util::MutexLock lk(mu_);
    r = rate_.load();
    if (r <= 0) return {};
    auto now = Clock::now();
    next_ = std::max(next_, now - Clock::duration(kBurst));
    next_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(static_cast<double>(n) / r));
    return next_;
}

void keepToLimits(SpeedLimit& own, SpeedLimit& all, int64_t n, const std::function<bool()>& stop,
                  std::chrono::milliseconds poll) {
    if (own.rate() <= 0 && all.rate() <= 0) return;
    uint64_t ownChanges = own.changes(), allChanges = all.changes();
    auto until = std::max(own.book(n), all.book(n));
    // A piece that is only a little ahead of the limit goes on at once: waits of a few
    // milliseconds at least let the next read take in more, so that a limited download makes no
    // more reads (and costs no more processor time) than an unlimited one. What is let through so
    // never runs ahead of the bookings by more than this per connection.
    if (until - SpeedLimit::Clock::now() < SpeedLimit::kLeastWait) return;
    for (;;) {
        auto now = SpeedLimit::Clock::now();
        if (now >= until) return;
        if (own.changes() != ownChanges || all.changes() != allChanges) return;
        if (stop && stop()) return;
        std::this_thread::sleep_until(std::min(until, now + poll));
    }
}

int receiveWindowFor(const SpeedLimit& own, const SpeedLimit& all) {
    int64_t share = 0;
    for (const SpeedLimit* l : {&own, &all}) {
        int64_t r = l->rate();
        if (r <= 0) continue;
        int64_t s = r / std::max(1, l->connections.load());
        share = share > 0 ? std::min(share, s) : s;
    }
    if (share <= 0) return 0;
    return static_cast<int>(std::clamp<int64_t>(share / 10, 16 * 1024, 4 * 1024 * 1024));
}
