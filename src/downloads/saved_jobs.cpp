#include "downloads/saved_jobs.h"

#include <algorithm>

#include "downloads/history.h"
#include "downloads/job_text.h"
#include "downloads/jobs.h"
#include "downloads/native_text.h"
#include "downloads/part_file.h"
#include "platform/file_io.h"
#include "platform/http_client.h"
#include "platform/paths.h"
#include "settings/config.h"
#include "util/json_read.h"

namespace {

bool kept(JobStatus status) {
    return status == JobStatus::queued || isRunning(status) || status == JobStatus::paused ||
           status == JobStatus::failed;
}

// Figures of a restored job from its resume file, when that still describes the file on disk.
void readProgress(Download& d) {
    std::string native = nativeText(d.Path);
    auto part = loadPart(native);
    if (!part || part->URL != d.URL || platform::fileSize(platform::NativePath::fromSystem(native)).valueOr(-1) < part->Total) return;
    d.Total = part->Total;
    d.Done = 0;
    for (const auto& s : part->Segs) d.Done += s.Done;
    if (!part->Segs.empty()) d.Segments = static_cast<int64_t>(part->Segs.size());
    d.Resumable = true;
    d.Progress = d.Total > 0 ? std::min<int64_t>(100, d.Done * 100 / d.Total) : 0;
}

}  // namespace

std::string encodeJobs(const std::vector<SavedJob>& jobs) {
    if (jobs.empty()) return "null";
    util::Json arr = util::Json::array();
    for (const auto& j : jobs) {
        util::Json o = util::Json::object();
        o["id"] = j.ID;
        o["url"] = j.URL;
        o["path"] = j.Path;
        o["status"] = statusText(j.Status);
        o["info"] = j.Info;
        o["total"] = j.Total;
        o["segments"] = j.Segments;
        o["resumable"] = j.Resumable;
        o["error"] = j.Error;
        o["speed_limit"] = j.SpeedLimit;
        o["checksum"] = j.Checksum;
        o["mismatch_from"] = j.MismatchFrom;
        arr.push_back(std::move(o));
    }
    return util::dumpJson(arr, 4);
}

std::vector<SavedJob> decodeJobs(const std::string& text) {
    std::vector<SavedJob> out;
    util::Json j = util::parseJson(text);
    if (!j.is_array()) return out;
    for (const auto& e : j) {
        if (!e.is_object()) continue;
        std::optional<JobStatus> status = parseStatus(util::textMember(e, "status"));
        SavedJob s{util::textMember(e, "id"),      util::textMember(e, "url"),
                   util::textMember(e, "path"),    status.value_or(JobStatus::paused),
                   util::textMember(e, "info"),    util::intMember(e, "total"),
                   util::intMember(e, "segments"), util::trueMember(e, "resumable"),
                   util::textMember(e, "error"),   std::max<int64_t>(0, util::intMember(e, "speed_limit")),
                   util::textMember(e, "checksum"), util::textMember(e, "mismatch_from")};
        if (!status || s.ID.empty() || s.URL.empty() || s.Path.empty()) continue;
        out.push_back(std::move(s));
    }
    return out;
}

void saveJobs(Downloads& dl) { dl.jobsWriter.due(); }

void flushJobs(Downloads& dl) {
    dl.jobsWriter.flush();
    // The writes on the way were left in the system's cache; the last one goes to the disk.
    if (dl.keepJobs) writeJobsFile(dl, true);
}

void writeJobsFile(Downloads& dl, bool sync) {
    std::vector<SavedJob> jobs;
    uint64_t seq;
    {
        util::MutexLock lk(dl.dlMu);
        // In queue order, which the next start takes back from the file's order.
        for (const auto& d : jobsInQueueOrderLocked(dl)) {
            if (!kept(d->Status)) continue;
            // A running job's text is its live figures; only a failed job's text says something.
            std::string info = d->Status == JobStatus::failed ? d->Info : "";
            jobs.push_back({d->ID, d->URL, d->Path, d->Status, info, d->Total, d->Segments, d->Resumable, d->Error,
                            d->limit.rate(), d->Expected.empty() ? "" : checksumText(d->Expected.front()),
                            d->MismatchFrom});
        }
        seq = ++dl.jobsSave.made;
    }
    // A synced write goes out even when the bytes are those of the last (unsynced) one.
    writeInOrder(dl.jobsSave, seq, downloadJobsPath(), encodeJobs(jobs), !sync, sync);
}

void restoreJobs(Downloads& dl) {
    auto text = readStateFile(downloadJobsPath());
    if (!text) return;
    for (const auto& s : decodeJobs(*text)) {
        if (!kept(s.Status) || http::hostOf(s.URL).empty() || nativeText(s.Path).empty()) continue;
        auto d = std::make_shared<Download>();
        d->ID = s.ID;
        d->URL = s.URL;
        d->Path = s.Path;
        d->Name = lastPathElement(s.Path);
        d->Status = s.Status == JobStatus::failed ? JobStatus::failed : JobStatus::paused;
        d->restored = true;
        d->Total = s.Total;
        d->Segments = s.Segments;
        d->Resumable = s.Resumable;
        if (s.SpeedLimit > 0) d->limit.set(s.SpeedLimit);
        if (TypedChecksum c = parseTypedChecksum(s.Checksum); c.state == TypedChecksum::digest) d->Expected = {c.value};
        if (!nativeText(s.MismatchFrom).empty()) d->MismatchFrom = s.MismatchFrom;
        readProgress(*d);
        if (d->Status == JobStatus::failed) {
            d->Info = s.Info;
            d->Error = s.Error;
        } else {
            d->Info = pausedInfo(*d);
        }
        util::MutexLock lk(dl.dlMu);
        bool listed = dl.downloads.count(d->ID) > 0 ||
                      std::any_of(dl.history.begin(), dl.history.end(), [&](const HistItem& h) { return h.ID == d->ID; });
        if (listed) continue;
        d->Order = dl.nextOrder++;
        dl.downloads[d->ID] = d;
    }
}
