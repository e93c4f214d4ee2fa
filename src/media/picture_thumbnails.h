#pragma once
// Thumbnails of pictures made in the background by a small pool of worker threads, so that the
// caller (the UI thread) never waits for a decoder. The page asks for the pictures of the entries
// it shows; each request replaces the requests still waiting, so entries that scrolled out of
// view are dropped before they cost anything. Requests already being made are finished and
// delivered, and not queued twice.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/native_path.h"
#include "util/mutex.h"

namespace media {

struct ThumbnailRequest {
    std::string key;  // the caller's name of the entry (the page's path)
    platform::NativePath picture;
};

class PictureThumbnails {
public:
    // Makes the picture of a file for a view of `pixels` device pixels: a data URL, "" when
    // none. Runs on a worker thread.
    using Make = std::function<std::string(const platform::NativePath& picture, int pixels)>;
    // Called on a worker thread with the request's key and its picture ("" when none).
    using Deliver = std::function<void(const std::string& key, const std::string& dataUrl)>;

    PictureThumbnails(Make make, Deliver deliver, unsigned workers);
    PictureThumbnails(const PictureThumbnails&) = delete;
    PictureThumbnails& operator=(const PictureThumbnails&) = delete;
    // Drops what waits, lets the pictures being made finish and waits for the workers.
    ~PictureThumbnails();

    // Replaces the waiting requests by these, for a view of `pixels` device pixels, and answers
    // how many were queued (those already being made are left out). Never waits for a decoder.
    size_t want(std::vector<ThumbnailRequest> requests, int pixels);

private:
    struct Job {
        ThumbnailRequest request;
        int pixels = 0;
    };
    void work();

    Make make_;
    Deliver deliver_;
    unsigned workerCount_;
    util::Mutex mu_;
    util::CondVar wake_;
    std::deque<Job> waiting_ GUARDED_BY(mu_);
    std::set<std::string> inFlight_ GUARDED_BY(mu_);  // keys being made
    bool ending_ GUARDED_BY(mu_) = false;
    std::vector<std::thread> workers_;   // started by the first request
};

// The worker count for a machine: one per usable processor, at most four.
unsigned thumbnailWorkers();

}  // namespace media
