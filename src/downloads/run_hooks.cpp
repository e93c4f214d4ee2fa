#include "downloads/run_hooks.h"

#include <algorithm>

#include "downloads/history.h"
#include "downloads/ids.h"
#include "downloads/job_text.h"
#include "downloads/jobs.h"

namespace {

// Completed: the job moves to the history, if it is still in the table (even when a retry has
// started a newer run of it meanwhile: the file is whole either way).
void completeJob(Downloads& dl, const util::Emitter& e, const RunContext& run, bool verified) {
    std::string name;
    bool recorded = false;
    {
        util::MutexLock lk(run.dl.dlMu);
        if (run.presentLocked()) {
            run.dl.history.push_back({run.job->ID, run.job->Name, run.path, nowStamp(), verified, run.job->URL,
                                      std::max(run.job->Total, run.job->Done)});
            run.dl.downloads.erase(run.id);
            name = run.job->Name;
            recorded = true;
        } else {
            name = lastPathElement(run.path);
        }
    }
    if (recorded) saveHistory(dl);
    emitDownloads(dl, e);
    util::emit(e, util::Signal::DownloadComplete, run.id, statusText(JobStatus::completed), name);
}

// Sets the row for the way the run ended; false when the job is not this run's any more.
bool applyLocked(Download& d, const RunResult& r) {
    switch (r.end) {
        case RunEnd::failed:
            d.Status = JobStatus::failed;
            d.Speed = 0;
            d.ETA.clear();
            d.Info = r.info.empty() ? failedInfo(d.Done, r.size) : r.info;
            d.Error = r.error;
            return true;
        case RunEnd::cancelled:
            // A cancel of a running job leaves its status for the run to set (see cancelDownload).
            d.Status = JobStatus::cancelled;
            d.Speed = 0;
            d.ETA.clear();
            d.Info = kCancelledInfo;
            return true;
        case RunEnd::paused:
            // Reports that landed after the pause overwrote the text; the final figures are shown.
            if (d.Status == JobStatus::downloading || d.Status == JobStatus::paused) {
                d.Status = JobStatus::paused;
                d.Info = pausedInfo(d);
            }
            return true;
        default:
            return false;
    }
}

void endRun(Downloads& dl, const util::Emitter& e, const RunContext& run, const RunResult& r) {
    if (r.end == RunEnd::completed) {
        completeJob(dl, e, run, r.verified);
        startNextQueued(dl, e);
        return;
    }
    bool owned = false;
    {
        util::MutexLock lk(run.dl.dlMu);
        owned = run.ownsJobLocked() && applyLocked(*run.job, r);
    }
    emitDownloads(dl, e);
    bool announced = r.end == RunEnd::failed || (r.end == RunEnd::cancelled && r.announced);
    if (owned && announced) {
        JobStatus as = r.end == RunEnd::failed ? JobStatus::failed : JobStatus::cancelled;
        util::emit(e, util::Signal::DownloadComplete, run.id, statusText(as), lastPathElement(run.path));
    }
    startNextQueued(dl, e);
}

}  // namespace

RunHooks tableHooks(Downloads& dl, const util::Emitter& e) {
    return {[&dl, &e] { emitDownloads(dl, e); },
            [&dl, &e](const RunContext& run, const RunResult& r) { endRun(dl, e, run, r); }};
}
