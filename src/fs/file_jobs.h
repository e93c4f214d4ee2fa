#pragma once
// Paste and delete run in the background: each job on its own thread, with throttled progress
// signals, cancel, and the items that failed collected for the end. Paths are Windows-form.
//
// Signals of a job `id` (a text):
//   "file_job_progress"(id, kind, counting, bytes_done, bytes_total, items_done, items_total,
//                       current_name, speed_bytes_per_second, seconds_left or -1)
//     at once when the job starts, then at most once per progress interval;
//   "file_job_done"(id, kind, items_done, cancelled, [names of the items that failed])
//     once, last. kind is "copy", "move", "recycle" or "delete". A paste adds two lists in step:
//     [sources pasted], [the paths they now have] (Windows-form), for the items that came to
//     stand under a name of their own; an item that replaced or merged into one is not listed.
// A properties job sends "file_job_progress" of kind "properties" (counting, with the bytes and
// files found so far) and ends with "properties_ready"(id, text) instead.
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fs/paste.h"
#include "util/emit.h"
#include "util/mutex.h"

struct FileJob {
    std::atomic<bool> cancel{false};
    std::atomic<bool> finished{false};
    std::thread thread;
};

struct FileJobs {
    util::Mutex mu;
    // Running ones, and finished ones not yet joined.
    std::map<std::string, std::unique_ptr<FileJob>> jobs GUARDED_BY(mu);
    uint64_t lastId GUARDED_BY(mu) = 0;
    std::chrono::milliseconds progressInterval{250};

    FileJobs() = default;
    FileJobs(const FileJobs&) = delete;
    FileJobs& operator=(const FileJobs&) = delete;
    // Cancels the jobs still running and waits for them.
    ~FileJobs();
};

using ForgetPath = std::function<void(const std::string& path)>;

// Starts a paste as pasteFilesResolved does it (same sources, operation, destination and
// decisions) and answers its id at once. Items that are skipped are not counted; items that fail
// are named in "file_job_done". Cancel stops within the item in flight, which leaves nothing
// behind, and keeps the items already done.
std::string startPasteJob(FileJobs& jobs, const util::Emitter& e, std::vector<std::string> sources,
                          PasteOperation operation, const std::string& destination, PasteDecisions decisions);

// Starts a delete of the paths (to the trash, or permanently with everything inside) and answers
// its id; "" for an empty list.
// Drive roots and the home folder are refused with an "error_toast" as deletePaths refuses
// them. When anything was deleted, `forget` is called for every path of the request.
std::string startDeleteJob(FileJobs& jobs, const util::Emitter& e, std::vector<std::string> given, bool permanent,
                           ForgetPath forget);

// Gathers getProperties(path) in the background and answers the job's id; "properties_ready"
// carries the JSON text of the facts at the end, or "" when the job was cancelled.
std::string startPropertiesJob(FileJobs& jobs, const util::Emitter& e, const std::string& path);

// What a job run by startWorkJob reports while it works: `done` of `total` bytes (0 while the
// total is not known yet: the job is still counting) and the item at work. Answers false once
// the job is to stop.
using WorkTick = std::function<bool(uint64_t done, uint64_t total, const std::string& current)>;
// Runs `work` as a file job of `kind` ("extract", "compress": one piece of work that reports
// bytes, as an archive job does): "file_job_progress" from its ticks (one item, the bytes),
// Cancel through the tick's answer, then "file_job_done" with 1 item done when `work` answered
// true, else 0, cancelled when Cancel was asked for. Its failures are the work's to tell.
std::string startWorkJob(FileJobs& jobs, const util::Emitter& e, const std::string& kind,
                         std::function<bool(const WorkTick& tick)> work);

// Asks the job to stop; false when no such job is running.
bool cancelFileJob(FileJobs& jobs, const std::string& id);
