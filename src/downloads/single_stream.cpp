// The plain stream, for servers that give no size or no byte ranges: one GET, written from the
// first byte on; never resumable.
#include "downloads/http_client.h"
#include "downloads/progress.h"
#include "downloads/range_fetch.h"
#include "downloads/run_context.h"
#include "platform/file_io.h"
#include "platform/process.h"

void singleStream(RunContext& run, int64_t probedSize) {
    const TransferTuning& t = run.dl.tuning;
    platform::FileHandle fd = platform::kNoFile;
    int64_t size = 0, written = 0;
    SteadyTime start;
    bool stoppedAtHeaders = false, openFailed = false, writeFailed = false, stopped = false;
    PolledStop polled{[&run] { return run.stopRequested(); }, t.stopPoll};

    http::Hooks hooks;
    hooks.onHeaders = [&](const http::Response& resp) {
        // Whatever the status, the body becomes the file.
        size = probedSize >= 1 ? probedSize : resp.contentLength;
        {
            std::lock_guard lk(run.dl.dlMu);
            if (run.ownsJobLocked()) run.job->Total = size;
        }
        if (run.stopRequested()) return !(stoppedAtHeaders = true);
        fd = platform::createEmpty(run.native);
        if (fd == platform::kNoFile) return !(openFailed = true);
        start = std::chrono::steady_clock::now();
        return true;
    };
    hooks.onBody = [&](const char* data, size_t n) {
        if (stopped || polled()) return !(stopped = true);
        if (!platform::writeAt(fd, data, n, written)) return !(writeFailed = true);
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

    if (resp.status == 0 && fd == platform::kNoFile && !stoppedAtHeaders) {
        run.finish("failed", size);
        return;
    }
    if (stoppedAtHeaders) {
        bool cancelled;
        {
            std::lock_guard lk(run.dl.dlMu);
            auto it = run.dl.downloads.find(run.id);
            cancelled = it == run.dl.downloads.end() || it->second != run.job || run.job->canceled;
        }
        if (cancelled) run.finish("cancelled", size);
        else run.endQuietly();
        return;
    }
    if (stopped) {
        bool cancelled;
        {
            std::lock_guard lk(run.dl.dlMu);
            cancelled = run.ownsJobLocked() && run.job->canceled;
            if (cancelled) {
                // A plain stream cannot resume: a cancelled one leaves nothing behind.
                platform::removeFile(run.native);
                platform::removeFile(partPath(run.native));
                run.job->Status = "cancelled";
                run.job->Speed = 0;
            }
        }
        run.endQuietly();
        return;
    }
    if (openFailed || writeFailed || end != http::End::Complete) {
        run.finish("failed", size);
        return;
    }
    run.complete();
}
