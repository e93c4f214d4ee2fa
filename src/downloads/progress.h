#pragma once
// Progress figures of a running job and the throttled "download_progress" signal.
#include <chrono>
#include <cstdint>
#include <string>

#include "downloads/download.h"
#include "util/emit.h"

// Remaining time as text: "45s", "12m 05s", "3h 07m"; "--" for nothing left or more than a day.
std::string fmtEta(std::chrono::nanoseconds d);

// "10.0 MB / 50.0 MB  •  2.5 MB/s  •  ETA 16s"; the parts after the first only when they apply.
std::string progressInfo(int64_t done, int64_t total, double smooth, const std::string& eta);

// Updates the job's figures and, at most once per 250 ms per job, sends "download_progress".
// done: bytes of the file on disk; total: size (0 or -1 unknown); received: bytes this run has
// received since `start`. `now` is the clock reading to use.
void reportProgress(Downloads& dl, const util::Emitter& e, const std::string& id, int64_t done, int64_t total,
                    int64_t received, SteadyTime start, SteadyTime now);
inline void reportProgress(Downloads& dl, const util::Emitter& e, const std::string& id, int64_t done,
                           int64_t total, int64_t received, SteadyTime start) {
    reportProgress(dl, e, id, done, total, received, start, std::chrono::steady_clock::now());
}
