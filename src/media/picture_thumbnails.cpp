#include "media/picture_thumbnails.h"

#include <algorithm>

#include "platform/process.h"

namespace media {

PictureThumbnails::PictureThumbnails(Make make, Deliver deliver, unsigned workers)
    : make_(std::move(make)), deliver_(std::move(deliver)), workerCount_(std::max(1u, workers)) {}

PictureThumbnails::~PictureThumbnails() {
    {
        util::MutexLock lock(mu_);
        ending_ = true;
        waiting_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

size_t PictureThumbnails::want(std::vector<ThumbnailRequest> requests, int pixels) {
    size_t queued = 0;
    {
        util::MutexLock lock(mu_);
        if (ending_) return 0;
        waiting_.clear();
        std::set<std::string> seen;
        for (ThumbnailRequest& r : requests) {
            if (inFlight_.count(r.key) || !seen.insert(r.key).second) continue;
            waiting_.push_back(Job{std::move(r), pixels});
            ++queued;
        }
        while (queued > 0 && workers_.size() < workerCount_) workers_.emplace_back([this] { work(); });
    }
    wake_.notify_all();
    return queued;
}

void PictureThumbnails::work() {
    for (;;) {
        Job job;
        {
            util::MutexLock lock(mu_);
            wake_.wait(lock, [this]() REQUIRES(mu_) { return ending_ || !waiting_.empty(); });
            if (ending_) return;
            job = std::move(waiting_.front());
            waiting_.pop_front();
            inFlight_.insert(job.request.key);
        }
        std::string picture = make_(job.request.picture, job.pixels);
        deliver_(job.request.key, picture);
        util::MutexLock lock(mu_);
        inFlight_.erase(job.request.key);
    }
}

unsigned thumbnailWorkers() { return std::clamp(platform::usableProcessors(), 1u, 4u); }

}  // namespace media
