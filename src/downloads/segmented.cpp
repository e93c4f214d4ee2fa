// The segmented transfer: up to twelve connections fetch byte ranges in parallel into a file of
// full length, with the resume file kept beside it. A connection that runs out of ranges splits
// the range in flight that will take longest, so that a slow connection never holds the download
// back; near the end a range that stands still gets a second connection.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "downloads/host_share.h"
#include "platform/http_client.h"
#include "downloads/http_status.h"
#include "downloads/progress.h"
#include "downloads/range_fetch.h"
#include "downloads/range_table.h"
#include "downloads/run_context.h"
#include "downloads/validator.h"
#include "platform/file_io.h"
#include "platform/process.h"
#include "util/notices.h"

namespace {

struct SegmentedRun {
    SegmentedRun(RunContext& r, int64_t t) : run(r), total(t) {}
    RunContext& run;
    int64_t total;
    RangeTable table;
    std::condition_variable changed;  // with table.mu: a range was left or completed
    std::mutex saveMu;  // saves of the resume file never overlap
    // The file system lets one write into a file at a time anyway; connections that wait here
    // sleep, where waiting in the kernel's lock of the file they spin (with many cores, twice the
    // whole run's system time).
    std::mutex fileWriteMu;
    std::atomic<int64_t> received{0};
    SteadyTime start;
    std::atomic<bool> fileChanged{false};  // an answer showed another version of the file
    // The server does not serve ranges as it said: it answered one with the whole file, or
    // answered kMaxOtherRanges with other bytes than asked. The run stops and the file comes as
    // one plain stream.
    std::atomic<bool> noRanges{false};
    std::atomic<int> otherRanges{0};
    static constexpr int kMaxOtherRanges = 3;
    // The server refused the file for good (a 404 mid-run, say): the run stops and fails with it.
    std::atomic<bool> refused{false};
    std::mutex refusalMu;
    // Under refusalMu: a refusal that ended a range's attempts, for the row's text.
    RangeRefusal lastRefusal;

    void noteRefusal(const RangeRefusal& why) {
        std::lock_guard lk(refusalMu);
        lastRefusal = why;
    }

    // What one refused answer means for the run.
    void refusedAnswer(const RangeRefusal& why) {
        switch (why.kind) {
            case RangeRefusal::none: return;
            case RangeRefusal::wholeFile: noRanges.store(true); return;
            case RangeRefusal::otherRange:
                if (otherRanges.fetch_add(1) + 1 >= kMaxOtherRanges) noRanges.store(true);
                return;
            case RangeRefusal::httpStatus:
                if (!isPassingRefusal(why.status)) {
                    noteRefusal(why);
                    refused.store(true);
                }
                return;
        }
    }

    void save(bool durable = true) {
        partInfo p{run.url, total, table.snapshot(), run.validator};
        std::lock_guard lk(saveMu);
        run.saveResume(p, durable);
    }

    // Saves of the resume file while the workers run are the saver's (below); a worker only
    // counts and, when the run has received saveBytes more, wakes it.
    std::atomic<int64_t> unsaved{0};
    std::mutex wakeMu;
    std::condition_variable wake;
    bool workersDone = false;  // under wakeMu

    void record(int64_t n, int64_t done) {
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

    // One piece of an answer for `slot`: only the bytes right after what the range already has
    // are written, so that with two connections on one range each byte is written once.
    PieceEnd piece(RangeSlot& slot, int64_t pos, const char* data, size_t n, const PieceWrite& write,
                   int64_t& bytes) {
        PieceClaim c;
        bool ok, complete;
        int64_t done = 0;
        {
            std::lock_guard w(slot.writeMu);
            c = table.claim(slot, pos, static_cast<int64_t>(n));
            if (c.finished) return PieceEnd::RangeDone;
            if (c.gap) return PieceEnd::Failed;
            if (c.count == 0) return PieceEnd::More;
            {
                std::lock_guard f(fileWriteMu);
                ok = write(data + (c.at - pos), static_cast<size_t>(c.count), c.at);
            }
            complete = table.wrote(slot, c, ok, std::chrono::steady_clock::now(), done);
        }
        if (!ok) return PieceEnd::Failed;
        bytes += c.count;
        record(c.count, done);
        if (complete) changed.notify_all();
        return complete ? PieceEnd::RangeDone : PieceEnd::More;
    }

    // This connection has nothing more to do on `slot`: it is complete (perhaps by the other
    // connection on it), or the run stops.
    bool leaveRange(RangeSlot& slot) { return table.complete(slot) || stopping(); }

    // The run ends: paused, cancelled, shutting down, or the file turned out to be another version.
    bool stopping() { return fileChanged.load() || noRanges.load() || refused.load() || run.stopRequested(); }

    // Fetches `slot`, up to maxAttempts attempts, each waiting longer after a failure. Returns
    // whether it gave up; `bytes` counts what this connection wrote.
    bool fetch(RangeSlot& slot, int64_t& bytes) {
        const TransferTuning& t = run.dl.tuning;
        auto stop = [&] { return leaveRange(slot); };
        RangeRefusal why;
        for (int k = 1; k <= t.maxAttempts; ++k) {
            if (stop()) return false;
            segState s = table.read(slot);
            why = RangeRefusal{};
            RangeRequest r{run.url, run.native, s.Start + s.Done, s.End, total, run.validator, &fileChanged, &why};
            r.sent = &run.job->Sent;
            auto sink = [&](int64_t pos, const char* data, size_t n, const PieceWrite& write) {
                return piece(slot, pos, data, n, write, bytes);
            };
            r.paced = [&](size_t n) { run.keepToLimits(static_cast<int64_t>(n), stop); };
            r.receiveWindowBytes = receiveWindowFor(run.job->limit, run.dl.limit);
            bool straggler = false;
            auto stopOrRestart = [&] {
                if (stop()) return true;
                return straggler = table.straggling(slot, std::chrono::steady_clock::now(), t);
            };
            if (downloadRange(r, t, sink, stopOrRestart)) {
                // A straggler's request is sent again at once and costs no attempt.
                if (straggler && !stop()) {
                    table.restarted(slot, std::chrono::steady_clock::now());
                    --k;
                }
                continue;  // done or stopping: the test above says which
            }
            refusedAnswer(why);
            for (int w = 0; w < k; ++w) {
                if (stop()) return false;
                std::this_thread::sleep_for(t.retryUnit);
            }
        }
        bool gaveUp = !table.complete(slot);
        // The server kept refusing this range (a 503 every time): the row says so.
        if (gaveUp && why.kind == RangeRefusal::httpStatus) noteRefusal(why);
        return gaveUp;
    }

    void worker() {
        SpeedLimit::Drawing own(run.job->limit), all(run.dl.limit);
        const TransferTuning& t = run.dl.tuning;
        double rate = 0;  // bytes per second this connection reached on its last range
        for (;;) {
            if (stopping()) return;
            RangeWork w;
            {
                std::unique_lock lk(table.mu);
                w = table.nextLocked(rate, std::chrono::steady_clock::now(), t);
                if (w.kind == RangeWork::Wait) {
                    changed.wait_for(lk, t.stopPoll);
                    continue;
                }
            }
            if (w.kind == RangeWork::Finished) {
                changed.notify_all();
                return;
            }
            int64_t bytes = 0;
            auto began = std::chrono::steady_clock::now();
            bool gaveUp = fetch(*w.slot, bytes);
            table.release(*w.slot, gaveUp);
            changed.notify_all();
            double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            if (w.kind == RangeWork::Fetch && bytes > 0 && secs > 0) rate = static_cast<double>(bytes) / secs;
        }
    }
};

// Connections for the run: one per range not yet complete, and more (up to the number a fresh
// start of this size uses) while what is left is long enough to split.
size_t connectionCount(const std::vector<segState>& segs, int64_t total, int64_t minSplit) {
    size_t open = 0;
    int64_t left = total;
    for (const auto& s : segs) {
        open += !s.complete();
        left -= s.Done;
    }
    size_t most = static_cast<size_t>(segmentCount(total));
    return std::min(most, open + static_cast<size_t>(left / (2 * minSplit)));
}

}  // namespace

SegmentedEnd segmentedTransfer(RunContext& run, int64_t total) {
    SegmentedRun sr(run, total);
    std::vector<segState> segs;
    bool fresh = false;  // this run made the file, so far without a byte of the server's
    auto part = loadPart(run.native);
    int64_t onDisk = platform::fileSize(platform::NativePath::fromSystem(run.native)).valueOr(-1);
    bool sameUrl = part && part->URL == run.url;
    // Bytes fetched under one validator belong to another version when the server now names
    // another one, none, or another size. Without a validator a resume is judged by size alone.
    bool otherVersion = sameUrl && !part->Validator.empty() &&
                        (part->Validator != run.validator || part->Total != total);
    if (otherVersion) util::tell(run.e, util::Notice::FileChangedOnServer);
    else if (sameUrl && run.validator.empty()) run.validator = part->Validator;
    if (sameUrl && !otherVersion && part->Total == total && onDisk >= total) {
        run.markFileMade();
        segs = part->Segs;
        if (segs.empty()) segs.push_back({0, total - 1, 0});
        sr.table.reset(segs);
        int64_t have = 0;
        for (const auto& s : segs) have += s.Done;
        if (!run.roomFor(total - have)) {
            run.fail(total);
            return SegmentedEnd::ended;
        }
        if (onDisk > total) {
            // Bytes past the end cannot belong to this download: the file ends where the size says.
            auto f = platform::openForWrite(platform::NativePath::fromSystem(run.native));
            bool cut = f && platform::setFileLength(*f, total);
            if (f) f->reset();
            if (!cut) {
                run.fail(total);
                return SegmentedEnd::ended;
            }
        }
    } else {
        // A size the volume cannot hold (a server announcing absurd sizes among them) fails at
        // once, before a sparse file of that length is made and filled until the disk is full.
        if (!run.roomFor(total)) {
            run.fail(total);
            return SegmentedEnd::ended;
        }
        auto f = platform::createSparse(platform::NativePath::fromSystem(run.native));
        if (f) run.markFileMade();
        bool sized = f && platform::setFileLength(*f, total);
        if (f) f->reset();  // closed before a failure removes the file
        if (!sized) {
            run.fail(total);
            return SegmentedEnd::ended;
        }
        segs = planSegments(total);
        sr.table.reset(segs);
        sr.save();
        fresh = true;
    }
    {
        util::MutexLock lk(run.dl.dlMu);
        if (run.ownsJobLocked()) run.job->Segments = static_cast<int64_t>(segs.size());
    }
    // The page learns here that the job can be paused and how many connections it uses.
    run.listChanged();

    sr.start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    // Other jobs to the same server may hold most of its places: this run takes what is left
    // (the ranges then wait for a connection of their own), or waits until one is free.
    HostShare share(run.dl, http::hostOf(run.url), connectionCount(segs, total, run.dl.tuning.minSplit),
                    [&run] { return run.stopRequested(); });
    size_t connections = share.granted;
    for (size_t i = 0; i < connections; ++i) workers.emplace_back([&sr] { sr.worker(); });
    std::thread saver([&sr] { sr.saver(); });
    for (auto& w : workers) w.join();
    {
        std::lock_guard lk(sr.wakeMu);
        sr.workersDone = true;
    }
    sr.wake.notify_one();
    saver.join();

    // Completed only when every range is whole and the file is exactly the announced size.
    bool whole = sr.table.allComplete() && platform::fileSize(platform::NativePath::fromSystem(run.native)).valueOr(-1) == total;
    RunEnd end = classifyEnd(run.state(), whole, sr.fileChanged.load());
    if (end == RunEnd::fileChanged) {
        platform::removeFile(platform::NativePath::fromSystem(partPath(run.native)));
        return SegmentedEnd::fileChanged;
    }
    if (end == RunEnd::completed) {
        run.complete();
        return SegmentedEnd::ended;
    }
    if (end == RunEnd::failed && sr.noRanges.load()) {
        // The plain stream starts from the first byte: nothing of this file is kept, so that a
        // stream that then fails leaves no file of full length behind either.
        platform::removeFile(platform::NativePath::fromSystem(partPath(run.native)));
        platform::removeFile(platform::NativePath::fromSystem(run.native));
        return SegmentedEnd::noRanges;
    }
    if (end == RunEnd::failed && fresh && sr.table.done() == 0) {
        // Not a byte came: there is nothing to resume, and no empty file of the full size is left
        // under the download's name.
        platform::removeFile(platform::NativePath::fromSystem(partPath(run.native)));
        platform::removeFile(platform::NativePath::fromSystem(run.native));
    } else {
        // Whatever stopped the run, the resume file keeps its progress: a retry resumes from there.
        sr.save();
    }
    if (end == RunEnd::failed && sr.lastRefusal.kind == RangeRefusal::httpStatus)
        run.fail(total, refusedInfo(sr.lastRefusal.status, sr.lastRefusal.reason));
    else if (end == RunEnd::failed) run.fail(total);
    else run.endAs(end);
    return SegmentedEnd::ended;
}
