// The segmented transfer: up to twelve ranges fetched in parallel into a file of full length,
// with the resume file kept beside it.
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "downloads/jobs.h"
#include "downloads/progress.h"
#include "downloads/range_fetch.h"
#include "downloads/run_context.h"
#include "platform/file_io.h"

namespace {

struct SegmentedRun {
    SegmentedRun(RunContext& r, int64_t t) : run(r), total(t) {}
    RunContext& run;
    int64_t total;
    std::vector<segState> segs;
    std::mutex segMu;
    std::mutex saveMu;  // saves of the resume file never overlap
    std::atomic<int64_t> received{0};
    SteadyTime start;

    void save() {
        partInfo p{run.url, total, {}};
        {
            std::lock_guard lk(segMu);
            p.Segs = segs;
        }
        std::lock_guard lk(saveMu);
        run.saveResume(p);
    }

    // The resume file is saved each time a worker has recorded another saveEvery full buffers'
    // worth (64 x 512 KiB = 32 MiB): reads from a socket often give far less than a buffer, and a
    // save per 64 small reads would flush the disk every few megabytes.
    void record(size_t i, int64_t n, int64_t& sinceSave) {
        int64_t done = 0;
        {
            std::lock_guard lk(segMu);
            segs[i].Done += n;
        }
        received.fetch_add(n);
        {
            std::lock_guard lk(segMu);
            for (const auto& s : segs) done += s.Done;
        }
        reportProgress(run.dl, run.e, run.id, done, total, received.load(), start);
        sinceSave += n;
        const TransferTuning& t = run.dl.tuning;
        if (sinceSave >= static_cast<int64_t>(t.saveEvery) * static_cast<int64_t>(t.bufferBytes)) {
            sinceSave = 0;
            save();
        }
    }

    void worker(size_t i) {
        const TransferTuning& t = run.dl.tuning;
        int64_t sinceSave = 0;
        auto stop = [this] { return run.stopRequested(); };
        for (int k = 1; k <= t.maxAttempts; ++k) {
            if (stop()) return;
            segState s;
            {
                std::lock_guard lk(segMu);
                s = segs[i];
            }
            if (s.Start + s.Done > s.End) return;
            RangeRequest r{run.url, run.native, s.Start + s.Done, s.End, total};
            if (downloadRange(r, t, [&](int64_t n) { record(i, n, sinceSave); }, stop)) return;
            for (int w = 0; w < k; ++w) {
                if (stop()) return;
                std::this_thread::sleep_for(t.retryUnit);
            }
        }
    }

    bool allComplete() {
        std::lock_guard lk(segMu);
        for (const auto& s : segs)
            if (!s.complete()) return false;
        return true;
    }
};

}  // namespace

void segmentedTransfer(RunContext& run, int64_t total) {
    SegmentedRun sr(run, total);
    auto part = loadPart(run.native);
    if (part && part->URL == run.url && part->Total == total && platform::fileSize(run.native) >= total) {
        sr.segs = part->Segs;
        if (sr.segs.empty()) sr.segs.push_back({0, total - 1, 0});
    } else {
        platform::FileHandle f = platform::createEmpty(run.native);
        bool sized = f != platform::kNoFile && platform::setFileLength(f, total);
        platform::closeFile(f);
        if (!sized) {
            run.finish("failed", total);
            return;
        }
        sr.segs = planSegments(total);
        sr.save();
    }
    {
        std::lock_guard lk(run.dl.dlMu);
        if (run.ownsJobLocked()) run.job->Segments = static_cast<int64_t>(sr.segs.size());
    }
    // The page learns here that the job can be paused and how many connections it uses.
    emitDownloads(run.dl, run.e);

    sr.start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (size_t i = 0; i < sr.segs.size(); ++i)
        if (!sr.segs[i].complete()) workers.emplace_back([&sr, i] { sr.worker(i); });
    for (auto& w : workers) w.join();

    bool present, stale, canceled, paused, closing;
    {
        std::lock_guard lk(run.dl.dlMu);
        auto it = run.dl.downloads.find(run.id);
        present = it != run.dl.downloads.end() && it->second == run.job;
        stale = run.job->runGen != run.gen;
        canceled = run.job->canceled;
        paused = run.job->paused.load() == 1;
        closing = run.dl.closing;
    }
    if (closing || (present && stale)) {
        // Shutting down, or a retry already queued a newer run: keep the progress and step aside.
        sr.save();
        run.endQuietly();
        return;
    }
    if (present && paused && !canceled) {
        sr.save();
        {
            std::lock_guard lk(run.dl.dlMu);
            Download& d = *run.job;
            // Reports that landed after the pause overwrote the text; the final figures are shown.
            if (run.ownsJobLocked() && (d.Status == "downloading" || d.Status == "paused")) {
                d.Status = "paused";
                d.Info = pausedInfo(d);
            }
        }
        run.endQuietly();
        return;
    }
    if (!present || canceled) {
        sr.save();
        {
            std::lock_guard lk(run.dl.dlMu);
            if (run.ownsJobLocked() && run.job->Status == "downloading") {
                run.job->Status = "cancelled";
                run.job->Speed = 0;
            }
        }
        run.endQuietly();
        return;
    }
    if (sr.allComplete() && platform::fileSize(run.native) >= total) {
        run.complete();
        return;
    }
    sr.save();
    run.finish("failed", total);
}
