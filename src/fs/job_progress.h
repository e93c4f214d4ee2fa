#pragma once
// The figures of one background file job, and how often they may be sent to the page.
#include <chrono>
#include <cstdint>
#include <string>

struct JobFigures {
    bool counting = true;  // the totals are still being counted
    uint64_t bytesDone = 0, bytesTotal = 0;
    uint64_t itemsDone = 0, itemsTotal = 0;
    std::string current;  // name of the item being worked on
};

class JobProgress {
public:
    using Clock = std::chrono::steady_clock;

    explicit JobProgress(std::chrono::milliseconds interval) : interval_(interval) {}

    JobFigures figures;

    // Call when counting ends: the speed is measured from then on.
    void countingDone(Clock::time_point now) {
        figures.counting = false;
        workStart_ = now;
    }
    // True when a report is due at `now`: the first one at once, then at most one per interval.
    bool due(Clock::time_point now) {
        if (reported_ && now - last_ < interval_) return false;
        reported_ = true;
        last_ = now;
        return true;
    }
    // Bytes per second since counting ended; 0 while counting or before any time passed.
    double speed(Clock::time_point now) const;
    // Whole seconds until done at the current speed; -1 while unknown.
    int64_t secondsLeft(Clock::time_point now) const;

private:
    std::chrono::milliseconds interval_;
    Clock::time_point workStart_{}, last_{};
    bool reported_ = false;
};
