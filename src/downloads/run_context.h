#pragma once
// What one transfer run shares between its steps: the job, the stop condition, and the ways a
// run ends.
#include <cstdint>
#include <memory>
#include <string>

#include "downloads/download.h"
#include "downloads/part_file.h"
#include "util/emit.h"

struct RunContext {
    Downloads& dl;
    const util::Emitter& e;
    std::shared_ptr<Download> job;
    std::string id, url, path, native;
    uint64_t gen = 0;  // the job's runGen when this run began

    // Paused, cancelled, gone from the table, retried since this run began, or shutting down.
    bool stopRequested();
    // Under dlMu: the job is in the table and no retry has started a newer run. Caller holds dlMu.
    bool ownsJobLocked() const;

    // Ends the run with a status ("failed", "cancelled"): job fields, list, "download_complete".
    void finish(const std::string& status, int64_t probedSize);
    // The file is whole: history entry, job leaves the table, signals.
    void complete();
    // Writes the resume file, unless the job was deleted meanwhile (`durable`: see savePart).
    void saveResume(const partInfo& p, bool durable = true);
    // Sends the list and fills a free slot: the tail of every way a run ends.
    void endQuietly();
    // True when the target's volume has `bytes` free (or cannot tell); otherwise says so in a
    // toast and returns false.
    bool roomFor(int64_t bytes);
};

void segmentedTransfer(RunContext& run, int64_t total);
void singleStream(RunContext& run, int64_t probedSize);
