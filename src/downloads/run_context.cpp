#include "downloads/run_context.h"

#include <cstdio>

#include "downloads/history.h"
#include "downloads/ids.h"
#include "downloads/jobs.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/volume_space.h"

bool RunContext::ownsJobLocked() const {
    auto it = dl.downloads.find(id);
    return it != dl.downloads.end() && it->second == job && job->runGen == gen;
}

bool RunContext::stopRequested() {
    if (job->paused.load() == 1) return true;
    std::lock_guard lk(dl.dlMu);
    return dl.closing || !ownsJobLocked() || job->canceled;
}

void RunContext::endQuietly() {
    emitDownloads(dl, e);
    startNextQueued(dl, e);
}

void RunContext::finish(const std::string& status, int64_t probedSize, const std::string& failInfo) {
    bool owned;
    {
        std::lock_guard lk(dl.dlMu);
        owned = ownsJobLocked();
        if (owned) {
            job->Status = status;
            job->Speed = 0;
            job->ETA.clear();
            if (status == "failed" && !failInfo.empty()) {
                job->Info = failInfo;
            } else if (status == "failed") {
                char buf[128];
                std::snprintf(buf, sizeof buf, "Failed \u2014 %.1f of %.1f MB downloaded", job->Done / 1048576.0,
                              probedSize / 1048576.0);
                job->Info = buf;
            }
        }
    }
    if (!owned) {  // a newer run has the job, or it was removed: nothing to announce
        startNextQueued(dl, e);
        return;
    }
    emitDownloads(dl, e);
    util::emit(e, util::Signal::DownloadComplete, id, status, lastPathElement(path));
    startNextQueued(dl, e);
}

void RunContext::fail(const std::string& info, const std::string& error) {
    {
        std::lock_guard lk(dl.dlMu);
        if (ownsJobLocked()) job->Error = error;
    }
    finish("failed", 0, info);
}

void RunContext::complete() {
    bool verified = false;
    if (!digests.empty()) {
        {
            std::lock_guard lk(dl.dlMu);
            if (ownsJobLocked()) job->Info = "Verifying checksum\u2026";
        }
        emitDownloads(dl, e);
        DigestCheck check = checkFileDigests(native, digests);
        if (check != DigestCheck::verified) {
            // The bytes on disk are not the file the link or the server named; a retry must not
            // take them for finished ranges.
            platform::removeFile(platform::NativePath::fromSystem(partPath(native)));
            if (check == DigestCheck::mismatch) fail("Checksum mismatch", "Checksum mismatch");
            else fail("The downloaded file could not be read to check its checksum", "");
            return;
        }
        verified = true;
    }
    platform::removeFile(platform::NativePath::fromSystem(partPath(native)));
    std::string name;
    bool recorded = false;
    {
        std::lock_guard lk(dl.dlMu);
        auto it = dl.downloads.find(id);
        if (it != dl.downloads.end() && it->second == job) {
            dl.history.push_back({job->ID, job->Name, path, nowStamp(), verified});
            dl.downloads.erase(it);
            name = job->Name;
            recorded = true;
        } else {
            name = lastPathElement(path);
        }
    }
    if (recorded) saveHistory(dl);
    emitDownloads(dl, e);
    util::emit(e, util::Signal::DownloadComplete, id, "completed", name);
    startNextQueued(dl, e);
}

void RunContext::saveResume(const partInfo& p, bool durable) {
    {
        std::lock_guard lk(dl.dlMu);
        if (job->deleted) return;
    }
    savePart(native, p, durable);
}

bool RunContext::roomFor(int64_t bytes) {
    platform::VolumeSpace v = platform::volumeSpace(platform::NativePath::fromSystem(native).parent()).valueOr({});
    if (bytes <= 0 || v.total == 0 || static_cast<uint64_t>(bytes) <= v.free) return true;
    char figures[96];
    std::snprintf(figures, sizeof figures, ": %.1f MB needed, %.1f MB free", bytes / 1048576.0,
                  static_cast<double>(v.free) / 1048576.0);
    util::emit(e, util::Signal::ErrorToast, "Not enough disk space for " + lastPathElement(path) + figures);
    return false;
}
