// The plain stream, for servers that give no size or no byte ranges: one GET, written from the
// first byte on; never resumable. A body cut short is fetched again from the start, up to the
// same number of attempts as a range.
#include <thread>

#include "downloads/http_status.h"
#include "downloads/probe.h"
#include "downloads/progress.h"
#include "downloads/range_fetch.h"
#include "downloads/run_context.h"
#include "platform/file_io.h"
#include "platform/http_client.h"
#include "platform/process.h"

namespace {

struct Attempt {
    enum Outcome {
        Whole,          // the body arrived, as long as expected
        CutShort,       // a body came but ended early, broke off, stalled or had another length
        Failed,         // no answer, or the file could not be written: not worth repeating
        Refused,        // the server answered with another status than 200: nothing was written
        StoppedAtHeaders,  // stopped when the answer came, before the file was opened
        Stopped,
    };
    Outcome outcome = Failed;
    int64_t size = 0;      // the job's size figure
    bool opened = false;   // the target file was created (and so emptied)
    long status = 0;       // Refused: the answer's status and text
    std::string reason{};
};

// The answer to a plain GET carries the file: a 200, or a 206 that holds the whole file (a
// server may answer so without being asked for a range).
bool wholeFileAnswer(const http::Response& resp) {
    if (resp.status == 200) return true;
    if (resp.status != 206) return false;
    const std::string range = resp.header("content-range");
    int64_t total = contentRangeTotal(range);
    return total > 0 && range == "bytes 0-" + std::to_string(total - 1) + "/" + std::to_string(total);
}

Attempt fetchOnce(RunContext& run, int64_t probedSize) {
    const TransferTuning& t = run.dl.tuning;
    platform::FileHandle fd;
    int64_t size = 0, expected = -1, written = 0;
    SteadyTime start;
    bool stoppedAtHeaders = false, fileFailed = false, stopped = false;
    PolledStop polled{[&run] { return run.stopRequested(); }, t.stopPoll};

    http::Hooks hooks;
    bool refused = false;
    hooks.onHeaders = [&](const http::Response& resp) {
        // Only the file becomes the file: an error page is no download, and nothing is written.
        if (!wholeFileAnswer(resp)) return !(refused = true);
        addDigests(run.digests, headerDigests(resp.headers));
        size = probedSize >= 1 ? probedSize : resp.contentLength;
        // The body's own length when it declares one (an error page is whole at its length),
        // else the probed size.
        expected = resp.contentLength >= 0 ? resp.contentLength : (probedSize >= 1 ? probedSize : -1);
        {
            util::MutexLock lk(run.dl.dlMu);
            if (run.ownsJobLocked()) run.job->Total = size;
        }
        if (run.stopRequested()) return !(stoppedAtHeaders = true);
        if (!run.roomFor(expected)) return !(fileFailed = true);
        auto made = platform::createEmpty(platform::NativePath::fromSystem(run.native));
        if (!made) return !(fileFailed = true);
        run.markFileMade();
        fd = *std::move(made);
        start = std::chrono::steady_clock::now();
        return true;
    };
    hooks.onBody = [&](const char* data, size_t n) {
        if (stopped || polled()) return !(stopped = true);
        if (!platform::writeAt(fd, data, n, written)) return !(fileFailed = true);
        written += static_cast<int64_t>(n);
        reportProgress(run.dl, run.e, run.id, written, size, written, start);
        run.keepToLimits(static_cast<int64_t>(n), [&] { return polled(); });
        return true;
    };
    hooks.stop = [&] { return stopped = stopped || polled(); };

    http::Request req{run.url, "Mozilla/5.0 (Windows NT 10.0; Win64; x64)", {}, false, 0, t.stallSeconds,
                      t.bufferBytes};
    SpeedLimit::Drawing own(run.job->limit), all(run.dl.limit);
    req.receiveWindowBytes = receiveWindowFor(run.job->limit, run.dl.limit);
    run.job->Sent.applyTo(req);
    http::Response resp;
    http::End end = http::perform(req, hooks, resp);
    const bool opened = static_cast<bool>(fd);
    fd.reset();
    if (refused) return {Attempt::Refused, 0, false, resp.status, resp.reason};
    if (stoppedAtHeaders) return {Attempt::StoppedAtHeaders, size, opened};
    if (stopped) return {Attempt::Stopped, size, opened};
    if (fileFailed) return {Attempt::Failed, size, opened};
    // No answer at all, or only redirects (a loop, or more than allowed): nothing to repeat.
    if (!opened && (resp.status == 0 || (resp.status >= 300 && resp.status < 400)))
        return {Attempt::Failed, size, opened};
    if (end != http::End::Complete || (expected >= 0 && written != expected))
        return {Attempt::CutShort, size, opened};
    return {Attempt::Whole, size, opened};
}

// Ends the run by the rule every transfer shares (classifyEnd). A plain stream cannot resume, so
// a cancelled or failed one leaves nothing behind of the file it made (`opened`: an attempt of
// this run created it); a cancel before anything was written is announced.
void endStream(RunContext& run, bool whole, int64_t size, bool opened, const Attempt* refusal = nullptr) {
    RunState st = run.state();
    RunEnd end = classifyEnd(st, whole);
    if (end == RunEnd::completed) return run.complete();
    bool ours = opened && st.present && !st.stale;
    if ((end == RunEnd::failed || end == RunEnd::cancelled) && ours) {
        platform::removeFile(platform::NativePath::fromSystem(run.native));
        platform::removeFile(platform::NativePath::fromSystem(partPath(run.native)));
    }
    if (end == RunEnd::failed && refusal) return run.fail(0, refusedInfo(refusal->status, refusal->reason));
    if (end == RunEnd::failed) return run.fail(size);
    RunResult r{end};
    r.announced = end == RunEnd::cancelled && !opened;
    run.end(r);
}

}  // namespace

void singleStream(RunContext& run, int64_t probedSize) {
    const TransferTuning& t = run.dl.tuning;
    bool opened = false;  // by any attempt
    for (int k = 1;; ++k) {
        Attempt a = fetchOnce(run, probedSize);
        opened = opened || a.opened;
        switch (a.outcome) {
            case Attempt::Whole: return endStream(run, true, a.size, true);
            case Attempt::Failed:
            case Attempt::StoppedAtHeaders: return endStream(run, false, a.size, opened);
            case Attempt::Stopped: return endStream(run, false, a.size, opened);
            case Attempt::Refused:
                // A busy or failing server is asked again, as a body cut short is; any other
                // refusal ends the job at once.
                if (!isPassingRefusal(a.status) || k >= t.maxAttempts) return endStream(run, false, 0, opened, &a);
                break;
            case Attempt::CutShort: break;
        }
        // The bytes never all arrived: the job fails visibly, never "completed" with a short file.
        if (k >= t.maxAttempts) return endStream(run, false, a.size, opened);
        for (int w = 0; w < k; ++w) {
            if (run.stopRequested()) return endStream(run, false, a.size, opened);
            std::this_thread::sleep_for(t.retryUnit);
        }
    }
}
