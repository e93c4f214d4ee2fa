#pragma once
// What one transfer run shares between its steps: the job, the stop condition, and the ways a
// run ends.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "downloads/digests.h"
#include "downloads/download.h"
#include "downloads/part_file.h"
#include "util/emit.h"

struct RunContext {
    Downloads& dl;
    const util::Emitter& e;
    std::shared_ptr<Download> job;
    std::string id, url, path, native;
    uint64_t gen = 0;  // the job's runGen when this run began
    std::string validator{};              // of the file version being fetched; "" when unknown
    std::vector<ExpectedDigest> digests{};  // the finished file must match every one

    // Paused, cancelled, gone from the table, retried since this run began, or shutting down.
    bool stopRequested();
    // Under dlMu: the job is in the table and no retry has started a newer run. Caller holds dlMu.
    bool ownsJobLocked() const;

    // Ends the run with a status ("failed", "cancelled"): job fields, list, "download_complete".
    // A failed job's text shows the figures, or `failInfo` when given.
    void finish(const std::string& status, int64_t probedSize, const std::string& failInfo = "");
    // Ends the run as "failed" with `info` as the row's text and `error` for the page.
    void fail(const std::string& info, const std::string& error);
    // The file is whole: when digests are known it is checked first, and a mismatch fails the job
    // (the file stays, the resume file goes, so a retry fetches it anew); otherwise history
    // entry, job leaves the table, signals.
    void complete();
    // Writes the resume file, unless the job was deleted meanwhile (`durable`: see savePart).
    void saveResume(const partInfo& p, bool durable = true);
    // Sends the list and fills a free slot: the tail of every way a run ends.
    void endQuietly();
    // True when the target's volume has `bytes` free (or cannot tell); otherwise says so in a
    // toast and returns false.
    bool roomFor(int64_t bytes);
};

enum class SegmentedEnd { ended, fileChanged };
// fileChanged: the server's file turned out to be another version mid-run; nothing has been
// announced, the resume file is gone, and the caller starts the job over.
SegmentedEnd segmentedTransfer(RunContext& run, int64_t total);
void singleStream(RunContext& run, int64_t probedSize);
