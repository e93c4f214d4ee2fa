#pragma once
// The download job record, its history entry and the download manager's share of the
// application record.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "downloads/background_save.h"
#include "downloads/digests.h"
#include "downloads/job_status.h"
#include "downloads/request_headers.h"
#include "downloads/speed_limit.h"
#include "util/mutex.h"

using SteadyTime = std::chrono::steady_clock::time_point;

// One job. The table owns it; a running transfer keeps a shared reference for as long as the run
// lasts, even after the job has left the table. Every field but `paused` is guarded by dlMu.
struct Download {
    std::string ID;
    std::string URL;
    std::string Path;
    std::string Name;
    JobStatus Status = JobStatus::queued;
    int64_t Progress = 0;
    std::string Info;
    int64_t Total = 0;
    int64_t Done = 0;
    double Speed = 0;
    std::string ETA;
    int64_t Segments = 0;
    bool Resumable = false;
    bool canceled = false;
    std::atomic<int32_t> paused{0};
    SteadyTime lastEmit{};
    double smooth = 0;

    // Run bookkeeping. `runGen` changes on every retry so that a run still winding down after a
    // pause or cancel stops and leaves the job to the next run; `runActive` makes the next run
    // wait for it before touching the files. `deleted`: the job was deleted with its file, and its
    // run must leave no file behind.
    uint64_t runGen = 0;
    bool runActive = false;
    bool deleted = false;
    // The target file is this job's: a run of it created (or emptied) the file, or resumed it from
    // its resume file. Only such a file is removed when the job is cancelled.
    bool madeFile = false;
    // Cancelled: the unfinished file and its resume file are to go once no run of the job holds
    // them (cancelDownload removes them at once when none does, else the run as it ends).
    bool discard = false;

    // Brought back from the last run of the program and not resumed since.
    bool restored = false;
    // Why the job failed, when the page should say more than the figures (a checksum mismatch).
    std::string Error;
    // This job's own speed limit (bytes per second, 0: none); its connections share it.
    SpeedLimit limit;
    // Place in the queue: the list is drawn in this order and queued jobs start in it.
    int64_t Order = 0;
    // The checksum the user gave for the file; the finished file must match it.
    std::vector<ExpectedDigest> Expected;
    // A file that did not match its checksum was set aside under a name that says so (Path);
    // this is the name it was downloaded as, which a retry fetches it to again.
    std::string MismatchFrom;
    // Sent with every request of the job (a browser's referrer, cookies and agent, a login); set
    // before the job enters the table and changed only while no run holds the job (a login given
    // after a 401), so runs read it without the lock.
    RequestHeaders Sent;
};

// One finished download.
struct HistItem {
    std::string ID;
    std::string Name;
    std::string Path;
    std::string Date;
    bool Verified = false;  // the file matched a digest from its link or its server
    std::string URL = {};   // where it came from ("" in entries written before this was kept)
    int64_t Size = 0;       // its length in bytes (0: not known)
};

// Timings of the transfer engine; tests shorten them.
struct TransferTuning {
    std::chrono::milliseconds retryUnit{1000};  // attempt k waits k of these
    int maxAttempts = 8;
    long stallSeconds = 30;          // a connection that delivers nothing this long fails its attempt
    long probeTimeoutMs = 20000;     // whole probe request
    std::chrono::milliseconds stopPoll{100};  // how often a waiting transfer tests the stop condition
    std::chrono::milliseconds saveInterval{2000};  // resume file saved at least this often while bytes arrive
    int64_t saveBytes = 16 << 20;                   // and each time the run has received this much more
    size_t bufferBytes = 512 * 1024;
    // A connection that has run out of ranges takes over the end of the range in flight that will
    // take longest, when at least twice this much is left of it and it would take this long yet.
    int64_t minSplit = 1 << 20;
    std::chrono::milliseconds splitMinTime{250};
    // Near the end, a range that has not moved for this long gets a second connection.
    std::chrono::milliseconds endgameStall{5000};
    // A request that has run this long at under 1/`stragglerRatio` of the median rate of the
    // other requests in flight is sent again from where it stands, on a new connection: a slow
    // connection (a congested path, a busy server process) then no longer holds one of the
    // run's places. At most `stragglerRestarts` times per range.
    std::chrono::milliseconds stragglerAfter{2000};
    double stragglerRatio = 4;
    int stragglerRestarts = 2;
};

// Saves of one state file that may come from several threads: the newest encoding wins.
struct OrderedSave {
    uint64_t made = 0;  // under dlMu: encodings made
    util::Mutex writeMu;
    uint64_t written GUARDED_BY(writeMu) = 0;  // newest encoding written
    std::string bytes GUARDED_BY(writeMu);     // what that encoding was
};

// The download manager's part of the application record.
struct Downloads {
    util::Mutex dlMu;
    // By ID; order carries no meaning.
    std::map<std::string, std::shared_ptr<Download>> downloads GUARDED_BY(dlMu);
    std::vector<HistItem> history GUARDED_BY(dlMu);  // in completion order
    util::CondVar runEnded;                          // with dlMu: a run has ended
    int runs GUARDED_BY(dlMu) = 0;                   // runs in progress
    bool closing GUARDED_BY(dlMu) = false;           // the record is going away, runs stop and start none
    TransferTuning tuning;
    // The limit every download's connections share together (bytes per second, 0: none).
    SpeedLimit limit;
    int maxActive GUARDED_BY(dlMu) = 3;       // jobs starting or downloading at once
    bool queueHeld GUARDED_BY(dlMu) = false;  // no queued job starts by itself
    int64_t nextOrder GUARDED_BY(dlMu) = 0;   // the queue place the next job gets
    // Connections the segmented runs hold to each server (host name), under dlMu; no run takes
    // one past `mostPerHost` (see HostShare). `hostFreed` (with dlMu): a run gave some back.
    std::map<std::string, int> hostConnections GUARDED_BY(dlMu);
    int mostPerHost = 16;
    util::CondVar hostFreed;
    OrderedSave historySave;
    // Under dlMu: headers of links a browser handed over, oldest first (see offers.h).
    std::vector<std::pair<std::string, RequestHeaders>> offers;
    // Under dlMu: links a browser handed over that the page has not taken yet (browser_offer.h).
    struct OfferedRow {
        std::string url, name, referrer;
        bool start = false;
    };
    std::vector<OfferedRow> offeredLinks;
    // Unfinished jobs are kept in their own file, rewritten after every change of the list, so
    // that the next start shows them again. Off unless the program (or a test) asks for it.
    bool keepJobs = false;
    OrderedSave jobsSave;

    Downloads();
    Downloads(const Downloads&) = delete;
    Downloads& operator=(const Downloads&) = delete;
    // Stops every run and waits for them: a run holds references into this record.
    ~Downloads();

    // Writes the jobs file off the caller's thread (a change of the list must not wait for the
    // disk). Last, so that it is gone, with what was due written, before the table it reads.
    BackgroundSave jobsWriter;
};

// Whether a job of the table has this target path. The caller holds dlMu.
bool pathHeldByJobLocked(const Downloads& dl, const std::string& path) REQUIRES(dl.dlMu);
