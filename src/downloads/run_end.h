#pragma once
// How a transfer run ends: one rule for the segmented and the single-stream transfer alike.
#include <cstdint>
#include <string>

enum class RunEnd {
    completed,    // the file is whole (its digests are checked before the job counts as done)
    paused,       // the job was paused: what the run fetched is kept for a resume
    cancelled,    // the job was cancelled, or it left the table
    failed,       // the transfer gave up
    fileChanged,  // the server's file turned out to be another version: the run starts over
    stepAside,    // shutting down, or a retry has a newer run by now: the job is not touched
};

// The job as a run sees it when its transfer has stopped, read under dlMu.
struct RunState {
    bool present = false;   // the job is in the table
    bool stale = false;     // a retry started a newer run since this one began
    bool canceled = false;
    bool paused = false;
    bool closing = false;   // the download manager is going away
};

// A stop that was asked for wins over whatever the transfer reached: shutting down or a newer
// run first, then cancel (or the job gone), then pause, then a changed file. Only then does
// the transfer's own result count: `whole` when every byte is on disk, else failed.
RunEnd classifyEnd(const RunState& s, bool whole, bool fileChanged = false);

// What the job table is told when a run is over.
struct RunResult {
    RunEnd end = RunEnd::stepAside;
    // cancelled: the cancel came before the transfer wrote anything, and it is announced with
    // "download_complete" as a failure is; a cancel that stops a transfer only changes the row.
    bool announced = false;
    int64_t size = 0;      // failed: the size in "Failed — x of y MB downloaded"
    std::string info{};    // failed: the row's text instead of the figures, when given
    std::string error{};   // failed: what the page says more than the figures
    bool verified = false; // completed: the file matched a digest from its link or its server
};
