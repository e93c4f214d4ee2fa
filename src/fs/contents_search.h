#pragma once
// Finding text inside files below a folder: a walk that reads each text file (up to a limit of
// bytes) and looks for a literal, ignoring ASCII case, on several threads. Results come in batches
// while the walk runs; a newer search ends an older one.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fs/file_entry.h"

struct ContentsLimits {
    size_t maxFileBytes = 8u << 20;  // bytes read of each file at most
    size_t maxHits = 3000;
    bool showHidden = false;
    unsigned threads = 1;
};

struct ContentsHit {
    fileEntry entry;
    std::string line;    // the first line that holds the text, cut to a few hundred bytes
    int64_t lineNo = 0;  // counted from 1
};

// True for a file the search never reads: archives and compressed files, by their ending.
bool isArchiveName(std::string_view name);

// The walk below `root`: links are not entered, the listing's skipped folders and the system's
// own (platform::systemFolders) are left out, hidden items too unless `showHidden`. A file whose
// first block holds a NUL byte counts as binary and is passed over. `deliver` is called with each
// batch of hits (from one thread at a time); the walk stops once `cancelled` says so, or at the
// hit limit. Returns true when the walk reached its end.
bool searchContents(const std::string& root, std::string_view text, const ContentsLimits& limits,
                    const std::function<bool()>& cancelled,
                    const std::function<void(std::vector<ContentsHit>&&)>& deliver);

// The hits as a JSON array of entries, each with its "line" and "line_no" beside the entry's members.
std::string encodeContentsHits(const std::vector<ContentsHit>& hits);

// The searches of one process: only the newest one runs on.
struct ContentsState {
    std::atomic<int64_t> generation{0};  // a search runs while it holds the newest
    std::mutex mu;                       // guards running
    int running = 0;
    std::condition_variable idle;
    void waitIdle();
    ~ContentsState() { waitIdle(); }
};

// Ends the search running before and, for a non-empty `text`, starts one below `root` on a thread
// of its own: each batch is handed to `deliver` with `done` false, the end (also a cut one) with
// an empty batch and `done` true. A search that a newer one replaced delivers nothing more.
// `st` must outlive the thread (waitIdle).
void startContentsSearch(ContentsState& st, std::string root, std::string text, ContentsLimits limits,
                         std::function<void(std::vector<ContentsHit>&&, bool done)> deliver);
