#include "downloads/transfer.h"

#include <utility>

#include "downloads/http_status.h"
#include "downloads/logins.h"
#include "downloads/native_text.h"
#include "downloads/probe.h"
#include "downloads/range_fetch.h"
#include "downloads/run_context.h"
#include "downloads/validator.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "util/notices.h"

namespace {

// Counts the run out of dl.runs and, when the job was deleted meanwhile, removes whatever the run
// may have written after the deletion, unless a newer job has that path by now. When the job was
// cancelled (and not retried since), its unfinished file and resume file go.
struct RunGuard {
    Downloads& dl;
    std::shared_ptr<Download> job;
    std::string native;
    bool active = false;  // this run holds job->runActive
    ~RunGuard() {
        bool deleted = false, discard = false, madeFile = false;
        std::string url;
        if (job) {
            util::MutexLock lk(dl.dlMu);
            deleted = job->deleted && !pathHeldByJobLocked(dl, job->Path);
            discard = active && !deleted && job->discard && job->canceled && job->Status == JobStatus::cancelled;
            madeFile = job->madeFile;
            url = job->URL;
        }
        if (deleted && !native.empty()) {
            platform::removeFile(platform::NativePath::fromSystem(partPath(native)));
            platform::removeFile(platform::NativePath::fromSystem(native));
        }
        if (discard) removeUnfinishedFiles(native, url, madeFile);
        util::MutexLock lk(dl.dlMu);
        if (active) job->runActive = false;
        --dl.runs;
        dl.runEnded.notify_all();
    }
};

}  // namespace

void fastDownload(Downloads& dl, const util::Emitter& e, RunHooks hooks, const std::string& id,
                  const std::string& url, const std::string& path) {
    RunGuard guard{dl, nullptr, nativeText(path)};
    RunContext run{dl, e, std::move(hooks), nullptr, id, url, path, guard.native};

    bool begins = false;
    {
        util::MutexLock lk(dl.dlMu);
        auto it = dl.downloads.find(id);
        if (it != dl.downloads.end()) {
            run.job = guard.job = it->second;
            Download& d = *run.job;
            // A run of this job that is still stopping must be out of the files first.
            dl.runEnded.wait(lk, [&]() REQUIRES(dl.dlMu) { return !d.runActive || dl.closing; });
            it = dl.downloads.find(id);
            if (dl.closing || it == dl.downloads.end() || it->second != run.job) {
                // shutting down, or the job left the table meanwhile: the run does not begin
            } else if (d.canceled) {
                d.Status = JobStatus::cancelled;
            } else if (d.paused.load() == 1) {
                d.Status = JobStatus::paused;
            } else {
                d.Status = JobStatus::downloading;
                d.lastEmit = SteadyTime{};
                d.runActive = guard.active = true;
                run.gen = d.runGen;
                begins = true;
            }
        }
    }
    if (!begins) return run.endAs(RunEnd::stepAside);
    run.listChanged();

    // A server that hangs before answering must not hold up pause or cancel.
    PolledStop probeStop{[&run] { return run.stopRequested(); }, dl.tuning.stopPoll};
    // A file that changes on the server mid-run is fetched again from its first byte; one that
    // changes every time cannot be fetched whole.
    constexpr int kMaxStartsOver = 3;
    bool triedKeptLogin = false;
    for (int startsOver = 0;; ++startsOver) {
        ProbeResult probe = probeTotalRange(
            url, dl.tuning.probeTimeoutMs, [&probeStop] { return probeStop(); }, run.job->Sent);
        {
            util::MutexLock lk(run.dl.dlMu);
            if (!probe.stopped && run.ownsJobLocked()) {
                run.job->Total = probe.size;
                run.job->Resumable = probe.size > 0 && probe.ranges;
            }
        }
        if (probe.stopped || run.stopRequested()) {
            // Stopped before a transfer began: a cancel here is announced.
            RunResult r{classifyEnd(run.state(), false)};
            r.announced = true;
            r.size = probe.size;
            return run.end(r);
        }
        // A server that refuses the file (404, 403, 500, ...) ends the job before anything is
        // written: its error page never becomes the file.
        // One that asks for a login gets the one kept for its host, once, before the user is asked.
        if (probe.refusal == 401 && !triedKeptLogin && run.job->Sent.user.empty()) {
            triedKeptLogin = true;
            if (std::optional<Login> kept = keptLogin(http::hostOf(url))) {
                util::MutexLock lk(dl.dlMu);
                run.job->Sent.user = kept->user;
                run.job->Sent.password = kept->password;
                --startsOver;
                continue;
            }
        }
        if (probe.refusal != 0)
            return run.fail(0, refusedInfo(probe.refusal, probe.reason), probe.refusal == 401 ? kNeedsLogin : "");
        run.validator = validatorOf(probe.headers);
        run.digests = linkDigests(url);
        {
            util::MutexLock lk(dl.dlMu);
            addDigests(run.digests, run.job->Expected);
        }
        addDigests(run.digests, headerDigests(probe.headers));
        if (!(probe.size > 0 && probe.ranges)) return singleStream(run, probe.size);
        SegmentedEnd seg = segmentedTransfer(run, probe.size);
        if (seg == SegmentedEnd::ended) return;
        if (seg == SegmentedEnd::noRanges) {
            // The server does not serve the ranges it announced: the file comes as one stream.
            {
                util::MutexLock lk(run.dl.dlMu);
                if (run.ownsJobLocked()) {
                    run.job->Resumable = false;
                    run.job->Segments = 1;
                    run.job->Done = run.job->Progress = 0;
                }
            }
            run.listChanged();
            return singleStream(run, probe.size);
        }
        if (startsOver == kMaxStartsOver) return run.fail(probe.size);
        util::tell(e, util::Notice::FileChangedOnServer);
        util::MutexLock lk(run.dl.dlMu);
        if (run.ownsJobLocked()) run.job->Done = run.job->Progress = 0;
    }
}
