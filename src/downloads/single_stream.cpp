// The plain stream, for servers that give no size or no byte ranges: one GET, written from the
// first byte on; never resumable. A body cut short is fetched again from the start, up to the
// same number of attempts as a range.
#include <thread>

#include "downloads/http_client.h"
#include "downloads/progress.h"
#include "downloads/range_fetch.h"
#include "downloads/run_context.h"
#include "platform/file_io.h"
#include "platform/process.h"

namespace {

struct Attempt {
    enum Outcome {
        Whole,          // the body arrived, as long as expected
        CutShort,       // a body came but ended early, broke off, stalled or had another length
        Failed,         // no answer, or the file could not be written: not worth repeating
        StoppedAtHeaders,
        Stopped,
    };
    Outcome outcome = Failed;
    int64_t size = 0;  // the job's size figure
};

Attempt fetchOnce(RunContext& run, int64_t probedSize) {
    const TransferTuning& t = run.dl.tuning;
    platform::FileHandle fd = platform::kNoFile;
    int64_t size = 0, expected = -1, written = 0;
    SteadyTime start;
    bool stoppedAtHeaders = false, fileFailed = false, stopped = false;
    PolledStop polled{[&run] { return run.stopRequested(); }, t.stopPoll};

    http::Hooks hooks;
    hooks.onHeaders = [&](const http::Response& resp) {
        // Whatever the status, the body becomes the file.
        if (resp.status >= 200 && resp.status < 300) addDigests(run.digests, headerDigests(resp.headers));
        size = probedSize >= 1 ? probedSize : resp.contentLength;
        // The body's own length when it declares one (an error page is whole at its length),
        // else the probed size.
        expected = resp.contentLength >= 0 ? resp.contentLength : (probedSize >= 1 ? probedSize : -1);
        {
            std::lock_guard lk(run.dl.dlMu);
            if (run.ownsJobLocked()) run.job->Total = size;
        }
        if (run.stopRequested()) return !(stoppedAtHeaders = true);
        if (!run.roomFor(expected)) return !(fileFailed = true);
        auto made = platform::createEmpty(platform::NativePath::fromSystem(run.native));
        if (!made) return !(fileFailed = true);
        fd = *made;
        start = std::chrono::steady_clock::now();
        return true;
    };
    hooks.onBody = [&](const char* data, size_t n) {
        if (stopped || polled()) return !(stopped = true);
        if (!platform::writeAt(fd, data, n, written)) return !(fileFailed = true);
        written += static_cast<int64_t>(n);
        reportProgress(run.dl, run.e, run.id, written, size, written, start);
        return true;
    };
    hooks.stop = [&] { return stopped = stopped || polled(); };

    http::Request req{run.url, "Mozilla/5.0 (Windows NT 10.0; Win64; x64)", {}, false, 0, t.stallSeconds,
                      t.bufferBytes};
    http::Response resp;
    http::End end = http::perform(req, hooks, resp);
    platform::closeFile(fd);

    if (stoppedAtHeaders) return {Attempt::StoppedAtHeaders, size};
    if (stopped) return {Attempt::Stopped, size};
    if (fileFailed) return {Attempt::Failed, size};
    // No answer at all, or only redirects (a loop, or more than allowed): nothing to repeat.
    if (fd == platform::kNoFile && (resp.status == 0 || (resp.status >= 300 && resp.status < 400)))
        return {Attempt::Failed, size};
    if (end != http::End::Complete || (expected >= 0 && written != expected)) return {Attempt::CutShort, size};
    return {Attempt::Whole, size};
}

bool cancelled(RunContext& run, bool cancelledWhenGone) {
    std::lock_guard lk(run.dl.dlMu);
    auto it = run.dl.downloads.find(run.id);
    if (it == run.dl.downloads.end() || it->second != run.job) return cancelledWhenGone;
    return run.job->canceled;
}

// Stopped once the file was begun: a plain stream cannot resume, so a cancelled one leaves nothing
// behind.
void stopAfterBegun(RunContext& run) {
    {
        std::lock_guard lk(run.dl.dlMu);
        if (run.ownsJobLocked() && run.job->canceled) {
            platform::removeFile(platform::NativePath::fromSystem(run.native));
            platform::removeFile(platform::NativePath::fromSystem(partPath(run.native)));
            run.job->Status = "cancelled";
            run.job->Speed = 0;
        }
    }
    run.endQuietly();
}

}  // namespace

void singleStream(RunContext& run, int64_t probedSize) {
    const TransferTuning& t = run.dl.tuning;
    for (int k = 1;; ++k) {
        Attempt a = fetchOnce(run, probedSize);
        switch (a.outcome) {
            case Attempt::Whole: return run.complete();
            case Attempt::Failed: return run.finish("failed", a.size);
            case Attempt::StoppedAtHeaders:
                if (cancelled(run, true)) run.finish("cancelled", a.size);
                else run.endQuietly();
                return;
            case Attempt::Stopped: return stopAfterBegun(run);
            case Attempt::CutShort: break;
        }
        // The bytes never all arrived: the job fails visibly, never "completed" with a short file.
        if (k >= t.maxAttempts) return run.finish("failed", a.size);
        for (int w = 0; w < k; ++w) {
            if (run.stopRequested()) return stopAfterBegun(run);
            std::this_thread::sleep_for(t.retryUnit);
        }
    }
}
