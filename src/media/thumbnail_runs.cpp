#include "media/thumbnail_runs.h"

namespace media {

ThumbnailRuns::~ThumbnailRuns() {
    {
        util::MutexLock lock(mu_);
        ending_ = true;
        next_.reset();
        stopRun_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

int64_t ThumbnailRuns::request(const platform::NativePath& video) {
    if (!isThumbnailSource(video)) return 0;
    int64_t ticket = 0;
    {
        util::MutexLock lock(mu_);
        if (ending_) return 0;
        ticket = ++lastTicket_;
        next_ = Pending{video, ticket};
        stopRun_ = true;
        if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
    }
    wake_.notify_all();
    return ticket;
}

void ThumbnailRuns::cancel() {
    util::MutexLock lock(mu_);
    next_.reset();
    stopRun_ = true;
}

void ThumbnailRuns::work() {
    for (;;) {
        Pending run;
        {
            util::MutexLock lock(mu_);
            wake_.wait(lock, [this]() REQUIRES(mu_) { return ending_ || next_.has_value(); });
            if (ending_) return;
            run = std::move(*next_);
            next_.reset();
            stopRun_ = false;
        }
        std::string picture = videoThumbnail(run.video, limit_, &stopRun_);
        // A run stopped by a newer request or a cancel delivers nothing: the page has moved on.
        if (!stopRun_) deliver_(run.ticket, picture);
    }
}

}  // namespace media
