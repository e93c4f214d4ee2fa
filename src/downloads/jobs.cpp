#include "downloads/jobs.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <thread>

#include "downloads/free_name.h"
#include "downloads/history.h"
#include "downloads/ids.h"
#include "downloads/job_text.h"
#include "downloads/native_text.h"
#include "downloads/part_file.h"
#include "downloads/run_hooks.h"
#include "downloads/offers.h"
#include "downloads/saved_jobs.h"
#include "downloads/transfer.h"
#include "fs/protected_paths.h"
#include "platform/fs_path.h"
#include "platform/tree.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/trash.h"
#include "settings/config.h"
#include "util/json.h"
#include "util/notices.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kQueued = "Queued\u2026";

bool isRunning(const Download& d) { return ::isRunning(d.Status); }

void writeRow(util::JsonWriter& w, const std::string& id, const std::string& name, const std::string& status,
              int64_t progress, const std::string& info, const std::string& path, int64_t total, int64_t done,
              double speed, const std::string& eta, int64_t segments, bool resumable, const std::string& url,
              bool verified, const std::string& error, int64_t speedLimit, const std::string& date = "") {
    w.beginObject()
        .member("id", id)
        .member("name", name)
        .member("status", status)
        .member("progress", progress)
        .member("info", info)
        .member("path", path)
        .member("total", total)
        .member("done", done)
        .member("speed", speed)
        .member("eta", eta)
        .member("segments", segments)
        .member("resumable", resumable)
        .member("url", url)
        .member("verified", verified)
        .member("error", error)
        .member("speed_limit", speedLimit);
    // A finished download from the history says when it finished.
    if (!date.empty()) w.member("date", date);
    w.endObject();
}

// Looks a job up under dlMu and applies `change`; false when the id is unknown.
template <class F>
bool withJob(Downloads& dl, const std::string& id, F change) {
    util::MutexLock lk(dl.dlMu);
    auto it = dl.downloads.find(id);
    if (it == dl.downloads.end()) return false;
    change(*it->second);
    return true;
}

// A job that has written, or is about to write, its target file: no new job may take its path.
bool reservesItsPath(const Download& d) {
    return d.Status == JobStatus::queued || d.Status == JobStatus::paused || isRunning(d);
}

bool reservedLocked(const Downloads& dl, const std::string& path) REQUIRES(dl.dlMu) {
    for (const auto& [id, d] : dl.downloads)
        if (d->Path == path && reservesItsPath(*d)) return true;
    return false;
}

// The file a new download would be written to, from the folder and the name the page gives.
struct TargetChoice {
    std::string path;         // Windows form
    bool toDownloads = false; // a drive root was given: the Downloads folder is used instead
    bool badName = false;     // no file name is left once the name is kept inside the folder
};

TargetChoice chooseTarget(const std::string& name, const std::string& folderIn) {
    TargetChoice c;
    std::string folder = folderIn;
    if (folder.size() == 2 && folder[1] == ':') folder += '\\';
    if ((folder.size() == 2 || folder.size() == 3) && folder.compare(folder.size() - 2, 2, ":\\") == 0) {
        folder = platform::joinPath(homeDir(), "Downloads");
        c.toDownloads = true;
    }
    // The name may come from a link on the command line: it must not lead out of the folder.
    std::string base = platform::cleanPath(folder);
    c.path = platform::joinPath(folder, name);
    std::string inside = base.empty() || base.back() == '\\' ? base : base + '\\';
    if (c.path.size() <= inside.size() || c.path.compare(0, inside.size(), inside) != 0) {
        std::string leaf = lastPathElement(name);
        if (leaf.empty() || leaf == "." || leaf == "..") c.badName = true;
        else c.path = platform::joinPath(folder, leaf);
    }
    return c;
}

// The free path for a new download of `url` at `target`, given the jobs in the table now.
std::string freePathFor(Downloads& dl, const std::string& target, const std::string& url) {
    std::set<std::string> reserved;
    {
        util::MutexLock lk(dl.dlMu);
        for (const auto& [id, d] : dl.downloads)
            if (reservesItsPath(*d)) reserved.insert(d->Path);
    }
    return freeDownloadPath(target, url, [&](const std::string& p) { return reserved.count(p) > 0; });
}

enum class Recycled { nothingThere, moved, refused };

// Sends a download's file to the trash and drops its resume file. A refusal leaves both and says
// so in an error toast.
Recycled recycleDownloadFile(const util::Emitter& e, const std::string& path) {
    std::string native = nativeText(path);
    if (native.empty()) return Recycled::nothingThere;
    std::error_code ec;
    Recycled outcome = Recycled::nothingThere;
    if (fs::exists(fs::symlink_status(platform::fsPath(native), ec))) {
        if (isProtectedFolder(path)) {
            util::tell(e, util::Notice::ProtectedFromDelete, {path});
            return Recycled::refused;
        }
        if (!platform::moveToTrash(platform::NativePath::fromSystem(native))) {
            util::tell(e, util::Notice::DownloadNotRecycled);
            return Recycled::refused;
        }
        outcome = Recycled::moved;
    }
    platform::removeFile(platform::NativePath::fromSystem(partPath(native)));
    return outcome;
}

// Takes a job out of the table for good: its run, if one is still going, stops and (when `purge`)
// removes whatever it wrote after this point (see fastDownload).
void dropJobLocked(Downloads& dl, const std::shared_ptr<Download>& job, bool purge) REQUIRES(dl.dlMu) {
    auto it = dl.downloads.find(job->ID);
    if (it == dl.downloads.end() || it->second != job) return;
    job->canceled = true;
    job->deleted = purge;
    dl.downloads.erase(it);
}

// Takes the row `id` out of the list: its job (purged or only stopped, as dropJobLocked), else its
// history entry. False when there is no such row.
bool removeRow(Downloads& dl, const std::string& id, bool purge) {
    bool fromHistory = false;
    {
        util::MutexLock lk(dl.dlMu);
        auto it = dl.downloads.find(id);
        if (it != dl.downloads.end()) {
            dropJobLocked(dl, std::shared_ptr<Download>(it->second), purge);
            return true;
        }
        auto h = std::find_if(dl.history.begin(), dl.history.end(), [&](const HistItem& x) { return x.ID == id; });
        if (h == dl.history.end()) return false;
        dl.history.erase(h);
        fromHistory = true;
    }
    if (fromHistory) saveHistory(dl);
    return true;
}

// Whether another job than `except` has the path.
bool sharedLocked(const Downloads& dl, const std::string& path, const Download* except) REQUIRES(dl.dlMu) {
    for (const auto& [id, d] : dl.downloads)
        if (d.get() != except && d->Path == path) return true;
    return false;
}

}  // namespace

std::string downloadsJSON(Downloads& dl) {
    std::string out;
    util::JsonWriter w(out);
    w.beginArray();
    {
        util::MutexLock lk(dl.dlMu);
        for (const auto& p : jobsInQueueOrderLocked(dl)) {
            const Download& d = *p;
            writeRow(w, d.ID, d.Name, statusText(d.Status), d.Progress, d.Info, d.Path, d.Total, d.Done, d.Speed,
                     d.ETA, d.Segments, d.Resumable, d.URL, false, d.Error, d.limit.rate());
        }
        for (const auto& h : dl.history)
            writeRow(w, h.ID, h.Name, statusText(JobStatus::completed), 0, "", h.Path, h.Size, h.Size, 0.0, "", 0,
                     false, h.URL, h.Verified, "", 0, h.Date);
    }
    w.endArray();
    return out;
}

void emitDownloads(Downloads& dl, const util::Emitter& e) {
    // Every change of the list is announced here, so this is where the unfinished jobs are kept.
    if (dl.keepJobs) saveJobs(dl);
    util::emit(e, util::Signal::DownloadsListUpdated, downloadsJSON(dl));
}

std::vector<std::shared_ptr<Download>> jobsInQueueOrderLocked(const Downloads& dl) {
    std::vector<std::shared_ptr<Download>> jobs;
    jobs.reserve(dl.downloads.size());
    for (const auto& [id, d] : dl.downloads) jobs.push_back(d);
    // The map is in id order, so jobs with the same place keep one order too.
    std::stable_sort(jobs.begin(), jobs.end(), [](const auto& a, const auto& b) { return a->Order < b->Order; });
    return jobs;
}

bool startJobLocked(Downloads& dl, const std::shared_ptr<Download>& job) {
    if (dl.closing || job->Status != JobStatus::queued) return false;
    job->Status = JobStatus::starting;
    ++dl.runs;
    return true;
}

void runStartedJob(Downloads& dl, const util::Emitter& e, const std::shared_ptr<Download>& job) {
    std::string id = job->ID, url = job->URL, path = job->Path;
    try {
        std::thread([&dl, &e, id, url, path] { fastDownload(dl, e, tableHooks(dl, e), id, url, path); }).detach();
    } catch (const std::system_error&) {
        util::MutexLock lk(dl.dlMu);
        job->Status = JobStatus::failed;
        --dl.runs;
        dl.runEnded.notify_all();
    }
}

bool startNextQueued(Downloads& dl, const util::Emitter& e) {
    std::shared_ptr<Download> picked;
    {
        util::MutexLock lk(dl.dlMu);
        if (dl.closing || dl.queueHeld) return false;
        int running = 0;
        for (const auto& [id, d] : dl.downloads)
            if (isRunning(*d)) ++running;
        if (running >= dl.maxActive) return false;
        for (const auto& [id, d] : dl.downloads)
            if (d->Status == JobStatus::queued && (!picked || d->Order < picked->Order)) picked = d;
        if (!picked || !startJobLocked(dl, picked)) return false;
    }
    runStartedJob(dl, e, picked);
    return true;
}

void fillQueue(Downloads& dl, const util::Emitter& e) {
    while (startNextQueued(dl, e)) {
    }
}

std::string startExternalDownloadFast(Downloads& dl, const util::Emitter& e, const std::string& url,
                                      const std::string& name, const std::string& folder,
                                      const std::vector<ExpectedDigest>& expected) {
    TargetChoice c = chooseTarget(name, folder);
    if (c.toDownloads) util::tell(e, util::Notice::DriveRootDownload);
    if (c.badName) {
        util::tell(e, util::Notice::DownloadFolderBadName);
        return "";
    }

    std::string parent = c.path.substr(0, c.path.find_last_of('\\'));
    std::string nativeParent = nativeText(parent.size() == 2 ? parent + '\\' : parent);
    std::error_code ec;
    if (nativeParent.empty()) ec = std::make_error_code(std::errc::no_such_file_or_directory);
    else if (auto made = platform::createFolders(platform::NativePath::fromSystem(nativeParent)); !made) ec = made.error();
    if (ec) {
        util::tell(e, util::Notice::DownloadFolderFailed, {ec.message()});
        return "";
    }

    // The same link added again for a job brought back from the last run continues that job, as
    // adding it again has always resumed an unfinished download.
    std::string restoredId;
    {
        util::MutexLock lk(dl.dlMu);
        for (const auto& [id, j] : dl.downloads)
            if (j->restored && j->URL == url && j->Path == c.path &&
                (j->Status == JobStatus::paused || j->Status == JobStatus::failed))
                restoredId = id;
    }
    if (!restoredId.empty()) {
        retryDownload(dl, e, restoredId);
        return lastPathElement(c.path);
    }

    auto d = std::make_shared<Download>();
    d->ID = randID();
    d->URL = url;
    d->Status = JobStatus::queued;
    d->Info = kQueued;
    d->Expected = expected;
    for (;;) {
        std::string path = freePathFor(dl, c.path, url);
        if (path.empty()) {
            util::tell(e, util::Notice::NoFreeDownloadName);
            return "";
        }
        util::MutexLock lk(dl.dlMu);
        if (reservedLocked(dl, path)) continue;  // another job took it meanwhile
        d->Path = path;
        d->Name = lastPathElement(path);
        while (dl.downloads.count(d->ID)) d->ID = randID();
        d->Order = dl.nextOrder++;
        d->Sent = takeOfferedHeadersLocked(dl, url);
        dl.downloads[d->ID] = d;
        break;
    }
    emitDownloads(dl, e);
    startNextQueued(dl, e);
    return d->Name;
}

std::string getFreeDownloadName(Downloads& dl, const std::string& folder, const std::string& name,
                                const std::string& url) {
    TargetChoice c = chooseTarget(name, folder);
    if (c.badName) return "";
    return lastPathElement(freePathFor(dl, c.path, url));
}

void cancelDownload(Downloads& dl, const util::Emitter& e, const std::string& id) {
    // A cancelled download was never finished: its file and resume file go. When a run still
    // holds them, the run removes them as it ends.
    std::string native, url;
    bool madeFile = false, removeNow = false;
    bool found = withJob(dl, id, [&](Download& d) {
        d.canceled = true;
        if (d.Status != JobStatus::queued && d.Status != JobStatus::paused && !isRunning(d)) return;
        d.discard = true;
        if (d.Status == JobStatus::queued || d.Status == JobStatus::starting || d.Status == JobStatus::paused) {
            d.Status = JobStatus::cancelled;
            d.Speed = 0;
            d.ETA.clear();
            d.Info = kCancelledInfo;
        }
        removeNow = !d.runActive;
        native = nativeText(d.Path);
        url = d.URL;
        madeFile = d.madeFile;
    });
    if (!found) return;
    if (removeNow) removeUnfinishedFiles(native, url, madeFile);
    emitDownloads(dl, e);
    startNextQueued(dl, e);
}

void pauseDownload(Downloads& dl, const util::Emitter& e, const std::string& id) {
    bool found = withJob(dl, id, [](Download& d) {
        if (!isRunning(d) || !d.Resumable) return;
        d.paused.exchange(1);
        d.Status = JobStatus::paused;
        d.Speed = 0;
        d.ETA.clear();
        d.Info = pausedInfo(d);
    });
    if (!found) return;
    emitDownloads(dl, e);
    startNextQueued(dl, e);
}

void retryDownload(Downloads& dl, const util::Emitter& e, const std::string& id) {
    bool changed = false;
    bool found = withJob(dl, id, [&](Download& d) {
        if (isRunning(d)) return;
        d.Status = JobStatus::queued;
        d.canceled = false;
        d.discard = false;
        d.paused.exchange(0);
        d.Info = kQueued;
        d.Error.clear();
        d.restored = false;
        // A file set aside for its checksum stays where it is; the download goes to its own name.
        if (!d.MismatchFrom.empty()) {
            d.Path = d.MismatchFrom;
            d.Name = lastPathElement(d.Path);
            d.MismatchFrom.clear();
            d.madeFile = false;
        }
        ++d.runGen;  // a run still winding down from a pause or cancel leaves the job alone
        changed = true;
    });
    if (!found || !changed) return;
    emitDownloads(dl, e);
    startNextQueued(dl, e);
}

void clearCompletedDownloads(Downloads& dl, const util::Emitter& e) {
    {
        util::MutexLock lk(dl.dlMu);
        for (auto it = dl.downloads.begin(); it != dl.downloads.end();) {
            const Download& d = *it->second;
            if (d.Status == JobStatus::cancelled || d.Status == JobStatus::completed ||
                d.Status == JobStatus::failed) {
                // A path without a native form has no resume file: partPath("") would name
                // ".oskdl" in whatever folder this process runs in.
                if (std::string native = nativeText(d.Path); !native.empty())
                    platform::removeFile(platform::NativePath::fromSystem(partPath(native)));
                it = dl.downloads.erase(it);
            } else {
                ++it;
            }
        }
        dl.history.clear();
    }
    saveHistory(dl);
    emitDownloads(dl, e);
}

std::string deleteFile(Downloads& dl, const util::Emitter& e, const std::string& path) {
    // One job of the path: the row that was finished or stopped if there is one, else the first.
    std::shared_ptr<Download> job;
    bool shared = false;
    {
        util::MutexLock lk(dl.dlMu);
        for (const auto& [id, d] : dl.downloads)
            if (d->Path == path && (!job || (isRunning(*job) && !isRunning(*d)))) job = d;
        shared = sharedLocked(dl, path, job.get());
    }
    // A file that another job still writes is that job's: it stays.
    if (shared || recycleDownloadFile(e, path) != Recycled::refused) {
        {
            util::MutexLock lk(dl.dlMu);
            std::erase_if(dl.history, [&](const HistItem& h) { return h.Path == path; });
            if (job) dropJobLocked(dl, job, !shared);
        }
        saveHistory(dl);
    }
    emitDownloads(dl, e);
    return downloadsJSON(dl);
}

std::string deleteDownload(Downloads& dl, const util::Emitter& e, const std::string& id) {
    std::string path;
    bool found = false, shared = false;
    {
        util::MutexLock lk(dl.dlMu);
        auto it = dl.downloads.find(id);
        if (it != dl.downloads.end()) {
            found = true;
            path = it->second->Path;
            shared = sharedLocked(dl, path, it->second.get());
        } else {
            auto h = std::find_if(dl.history.begin(), dl.history.end(), [&](const HistItem& x) { return x.ID == id; });
            if (h != dl.history.end()) {
                found = true;
                path = h->Path;
                shared = sharedLocked(dl, path, nullptr);
            }
        }
    }
    Recycled outcome = Recycled::nothingThere;
    if (found && !shared) outcome = recycleDownloadFile(e, path);
    if (!found || outcome == Recycled::refused) {
        emitDownloads(dl, e);
        return "";
    }
    removeRow(dl, id, !shared);
    emitDownloads(dl, e);
    return outcome == Recycled::moved ? "recycled" : "removed";
}

bool removeDownload(Downloads& dl, const util::Emitter& e, const std::string& id) {
    bool found = removeRow(dl, id, false);
    emitDownloads(dl, e);
    return found;
}
