#pragma once
// What one transfer run shares between its steps: the job, the stop condition, and the ways a
// run ends. A run never calls into the job table: the table gives it hooks for the list and for
// its end.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "downloads/digests.h"
#include "downloads/download.h"
#include "downloads/part_file.h"
#include "downloads/run_end.h"
#include "util/emit.h"

struct RunContext;

// The job table's side of a run. Both are called without a lock held.
struct RunHooks {
    // The job's row changed in a way the page must see at once (the run began, its ranges are
    // known, its checksum is being checked).
    std::function<void()> listChanged;
    // The run is over, as `result` says; called once, as the last thing the run does with the job.
    std::function<void(const RunContext&, const RunResult&)> ended;
};

struct RunContext {
    Downloads& dl;
    const util::Emitter& e;
    RunHooks hooks;
    std::shared_ptr<Download> job;
    std::string id, url, path, native;
    uint64_t gen = 0;  // the job's runGen when this run began
    std::string validator{};              // of the file version being fetched; "" when unknown
    std::vector<ExpectedDigest> digests{};  // the finished file must match every one

    // Paused, cancelled, gone from the table, retried since this run began, or shutting down.
    bool stopRequested();
    // Under dlMu: the job is in the table and no retry has started a newer run. Caller holds dlMu.
    bool ownsJobLocked() const REQUIRES(dl.dlMu);
    // Under dlMu: the job is in the table (a newer run may have it). Caller holds dlMu.
    bool presentLocked() const REQUIRES(dl.dlMu);
    // The job's state for classifyEnd.
    RunState state();

    // Tells the job table the row changed (see RunHooks).
    void listChanged();
    // Ends the run: the job table applies `result`.
    void end(const RunResult& result);
    void endAs(RunEnd how) { end({how}); }
    // Ends the run as failed: the row shows the figures against `size`, or `info` when given;
    // `error` is for the page.
    void fail(int64_t size, const std::string& info = "", const std::string& error = "");
    // The file is whole: when digests are known it is checked first, and a mismatch fails the job
    // (the file stays, the resume file goes, so a retry fetches it anew); otherwise it ends as
    // completed.
    void complete();
    // Renames a finished file that does not match its checksum to "name (checksum mismatch).ext"
    // (numbered when that is taken) and makes the job's row name it; a file that cannot be
    // renamed stays under its own name.
    void setAsideMismatch();
    // The target file is this job's from now on (see Download::madeFile).
    void markFileMade();
    // Waits until `n` bytes just received fit the job's and the global speed limit (see
    // keepToLimits); `stop` ends the wait early.
    void keepToLimits(int64_t n, const std::function<bool()>& stop);
    // Writes the resume file, unless the job was deleted meanwhile (`durable`: see savePart).
    void saveResume(const partInfo& p, bool durable = true);
    // True when the target's volume has `bytes` free (or cannot tell); otherwise says so in a
    // toast and returns false.
    bool roomFor(int64_t bytes);
};

enum class SegmentedEnd { ended, fileChanged, noRanges };
// fileChanged: the server's file turned out to be another version mid-run; nothing has been
// announced, the resume file is gone, and the caller starts the job over. noRanges: the server
// answered a range with the whole file, or kept answering ranges with other bytes than asked;
// nothing has been announced, the resume file is gone, and the caller fetches the file as one
// plain stream.
SegmentedEnd segmentedTransfer(RunContext& run, int64_t total);
void singleStream(RunContext& run, int64_t probedSize);
