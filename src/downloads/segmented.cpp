// The segmented transfer: up to twelve ranges fetched in parallel into a file of full length,
// with the resume file kept beside it.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "downloads/jobs.h"
#include "downloads/progress.h"
#include "downloads/range_fetch.h"
#include "downloads/run_context.h"
#include "downloads/validator.h"
#include "platform/file_io.h"
#include "platform/process.h"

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
    std::atomic<bool> changed{false};  // an answer showed another version of the file

    void save(bool durable = true) {
        partInfo p{run.url, total, {}, run.validator};
        {
            std::lock_guard lk(segMu);
            p.Segs = segs;
        }
        std::lock_guard lk(saveMu);
        run.saveResume(p, durable);
    }

    // Saves of the resume file while the workers run are the saver's (below); a worker only
    // counts and, when the run has received saveBytes more, wakes it.
    std::atomic<int64_t> unsaved{0};
    std::mutex wakeMu;
    std::condition_variable wake;
    bool workersDone = false;  // under wakeMu

    void record(size_t i, int64_t n) {
        int64_t done = 0;
        {
            std::lock_guard lk(segMu);
            segs[i].Done += n;
            for (const auto& s : segs) done += s.Done;
        }
        received.fetch_add(n);
        reportProgress(run.dl, run.e, run.id, done, total, received.load(), start);
        int64_t limit = run.dl.tuning.saveBytes, before = unsaved.fetch_add(n);
        if (before < limit && before + n >= limit) {
            std::lock_guard lk(wakeMu);
            wake.notify_one();
        }
    }

    // Keeps the resume file close to what is on disk, so that a killed program loses little: a
    // save after every saveBytes the run receives, and at least every saveInterval while bytes
    // arrive. It runs beside the workers, so a slow disk never holds up a transfer. These saves are
    // not flushed to disk (a quarter of the cost); the save that ends the run is.
    void saver() {
        const TransferTuning& t = run.dl.tuning;
        std::unique_lock lk(wakeMu);
        for (;;) {
            wake.wait_for(lk, t.saveInterval, [&] { return workersDone || unsaved.load() >= t.saveBytes; });
            if (workersDone) return;
            if (unsaved.exchange(0) == 0) continue;  // nothing new since the last save
            lk.unlock();
            save(false);
            lk.lock();
        }
    }

    void worker(size_t i) {
        const TransferTuning& t = run.dl.tuning;
        auto stop = [this] { return changed.load() || run.stopRequested(); };
        for (int k = 1; k <= t.maxAttempts; ++k) {
            if (stop()) return;
            segState s;
            {
                std::lock_guard lk(segMu);
                s = segs[i];
            }
            if (s.Start + s.Done > s.End) return;
            RangeRequest r{run.url, run.native, s.Start + s.Done, s.End, total, run.validator, &changed};
            if (downloadRange(r, t, [&](int64_t n) { record(i, n); }, stop)) return;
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

SegmentedEnd segmentedTransfer(RunContext& run, int64_t total) {
    SegmentedRun sr(run, total);
    auto part = loadPart(run.native);
    int64_t onDisk = platform::fileSize(run.native);
    bool sameUrl = part && part->URL == run.url;
    // Bytes fetched under one validator belong to another version when the server now names
    // another one, none, or another size. Without a validator a resume is judged by size alone.
    bool otherVersion = sameUrl && !part->Validator.empty() &&
                        (part->Validator != run.validator || part->Total != total);
    if (otherVersion) util::emit(run.e, "error_toast", kFileChangedToast);
    else if (sameUrl && run.validator.empty()) run.validator = part->Validator;
    if (sameUrl && !otherVersion && part->Total == total && onDisk >= total) {
        sr.segs = part->Segs;
        if (sr.segs.empty()) sr.segs.push_back({0, total - 1, 0});
        int64_t have = 0;
        for (const auto& s : sr.segs) have += s.Done;
        if (!run.roomFor(total - have)) {
            run.finish("failed", total);
            return SegmentedEnd::ended;
        }
        if (onDisk > total) {
            // Bytes past the end cannot belong to this download: the file ends where the size says.
            platform::FileHandle f = platform::openForWrite(run.native);
            bool cut = f != platform::kNoFile && platform::setFileLength(f, total);
            platform::closeFile(f);
            if (!cut) {
                run.finish("failed", total);
                return SegmentedEnd::ended;
            }
        }
    } else {
        // A size the volume cannot hold (a server announcing absurd sizes among them) fails at
        // once, before a sparse file of that length is made and filled until the disk is full.
        if (!run.roomFor(total)) {
            run.finish("failed", total);
            return SegmentedEnd::ended;
        }
        platform::FileHandle f = platform::createEmpty(run.native);
        bool sized = f != platform::kNoFile && platform::setFileLength(f, total);
        platform::closeFile(f);
        if (!sized) {
            run.finish("failed", total);
            return SegmentedEnd::ended;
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
    std::thread saver([&sr] { sr.saver(); });
    for (auto& w : workers) w.join();
    {
        std::lock_guard lk(sr.wakeMu);
        sr.workersDone = true;
    }
    sr.wake.notify_one();
    saver.join();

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
        return SegmentedEnd::ended;
    }
    if (present && sr.changed.load() && !paused && !canceled) {
        platform::removeFile(partPath(run.native));
        return SegmentedEnd::fileChanged;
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
        return SegmentedEnd::ended;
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
        return SegmentedEnd::ended;
    }
    // Completed only when every range is whole and the file is exactly the announced size.
    if (sr.allComplete() && platform::fileSize(run.native) == total) {
        run.complete();
        return SegmentedEnd::ended;
    }
    sr.save();
    run.finish("failed", total);
    return SegmentedEnd::ended;
}
