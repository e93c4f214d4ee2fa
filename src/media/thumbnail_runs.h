#pragma once
// Video thumbnails made in the background: one ffmpeg run at a time, on a worker thread of its
// own, so that the caller (the UI thread) never waits for ffmpeg. The page asks for the picture of
// the video it previews; a newer request, or a cancel when the preview moves on, kills the run
// in flight, whose picture is then never delivered.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "media/video_thumbnail.h"
#include "platform/native_path.h"
#include "util/mutex.h"

namespace media {

class ThumbnailRuns {
public:
    // Called on the worker thread with the request's ticket and the picture ("" when none could
    // be made). Never called for a run that was superseded or cancelled.
    using Deliver = std::function<void(int64_t ticket, const std::string& dataUrl)>;

    explicit ThumbnailRuns(Deliver deliver, std::chrono::milliseconds limit = kThumbnailTimeLimit)
        : deliver_(std::move(deliver)), limit_(limit) {}
    ThumbnailRuns(const ThumbnailRuns&) = delete;
    ThumbnailRuns& operator=(const ThumbnailRuns&) = delete;
    // Kills the run in flight and waits for the worker.
    ~ThumbnailRuns();

    // Queues a run for the video, superseding any earlier request, and answers its ticket (from
    // 1 up); 0 at once, with nothing started, when the path is no regular file.
    int64_t request(const platform::NativePath& video);
    // Drops the waiting request and kills the run in flight.
    void cancel();

private:
    struct Pending {
        platform::NativePath video;
        int64_t ticket = 0;
    };
    void work();

    Deliver deliver_;
    std::chrono::milliseconds limit_;
    util::Mutex mu_;
    util::CondVar wake_;
    std::optional<Pending> next_ GUARDED_BY(mu_);
    int64_t lastTicket_ GUARDED_BY(mu_) = 0;
    bool ending_ GUARDED_BY(mu_) = false;
    std::atomic<bool> stopRun_{false};  // set under mu_: the run in flight is to be killed
    std::thread worker_;           // started by the first request
};

}  // namespace media
