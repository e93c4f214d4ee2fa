#include "fs/job_progress.h"

#include <cmath>

double JobProgress::speed(Clock::time_point now) const {
    if (figures.counting) return 0;
    double secs = std::chrono::duration<double>(now - workStart_).count();
    return secs > 0 ? static_cast<double>(figures.bytesDone) / secs : 0;
}

int64_t JobProgress::secondsLeft(Clock::time_point now) const {
    double s = speed(now);
    if (s <= 0 || figures.bytesTotal < figures.bytesDone) return -1;
    return static_cast<int64_t>(std::ceil(static_cast<double>(figures.bytesTotal - figures.bytesDone) / s));
}
