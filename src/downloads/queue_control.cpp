#include "downloads/queue_control.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "downloads/jobs.h"

bool moveDownload(Downloads& dl, const util::Emitter& e, const std::string& id, const std::string& beforeId) {
    {
        util::MutexLock lk(dl.dlMu);
        std::vector<std::shared_ptr<Download>> jobs = jobsInQueueOrderLocked(dl);
        auto moved = std::find_if(jobs.begin(), jobs.end(), [&](const auto& d) { return d->ID == id; });
        if (moved == jobs.end()) return false;
        // Before itself is where it is: the job after it is the place to go back in.
        std::string next = beforeId;
        if (beforeId == id) next = moved + 1 == jobs.end() ? "" : (*(moved + 1))->ID;
        std::shared_ptr<Download> job = *moved;
        jobs.erase(moved);
        auto before = std::find_if(jobs.begin(), jobs.end(), [&](const auto& d) { return d->ID == next; });
        jobs.insert(before, job);
        for (size_t i = 0; i < jobs.size(); ++i) jobs[i]->Order = static_cast<int64_t>(i);
        dl.nextOrder = static_cast<int64_t>(jobs.size());
    }
    emitDownloads(dl, e);
    return true;
}

bool startDownloadNow(Downloads& dl, const util::Emitter& e, const std::string& id) {
    std::shared_ptr<Download> job;
    {
        util::MutexLock lk(dl.dlMu);
        auto it = dl.downloads.find(id);
        if (it == dl.downloads.end() || !startJobLocked(dl, it->second)) return false;
        job = it->second;
    }
    runStartedJob(dl, e, job);
    emitDownloads(dl, e);
    return true;
}

void setQueueHeld(Downloads& dl, const util::Emitter& e, bool held) {
    std::vector<std::string> change;
    {
        util::MutexLock lk(dl.dlMu);
        dl.queueHeld = held;
        for (const auto& d : jobsInQueueOrderLocked(dl))
            if (held ? isRunning(d->Status) && d->Resumable : d->Status == JobStatus::paused) change.push_back(d->ID);
    }
    for (const auto& id : change) {
        if (held) pauseDownload(dl, e, id);
        else retryDownload(dl, e, id);
    }
    fillQueue(dl, e);
    emitDownloads(dl, e);
}

void setMaxActive(Downloads& dl, const util::Emitter& e, int64_t n) {
    {
        util::MutexLock lk(dl.dlMu);
        dl.maxActive = static_cast<int>(std::clamp<int64_t>(n, kMinActiveDownloads, kMaxActiveDownloads));
    }
    fillQueue(dl, e);
    emitDownloads(dl, e);
}

bool setJobSpeedLimit(Downloads& dl, const util::Emitter& e, const std::string& id, int64_t bytesPerSecond) {
    {
        util::MutexLock lk(dl.dlMu);
        auto it = dl.downloads.find(id);
        if (it == dl.downloads.end()) return false;
        it->second->limit.set(bytesPerSecond);
    }
    emitDownloads(dl, e);
    return true;
}
