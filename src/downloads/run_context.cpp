#include "downloads/run_context.h"

#include <cstdio>

#include "downloads/free_name.h"
#include "downloads/job_text.h"
#include "downloads/native_text.h"
#include "platform/copy.h"
#include "platform/origin_mark.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/volume_space.h"
#include "util/notices.h"

bool RunContext::presentLocked() const {
    auto it = dl.downloads.find(id);
    return it != dl.downloads.end() && it->second == job;
}

bool RunContext::ownsJobLocked() const { return presentLocked() && job->runGen == gen; }

bool RunContext::stopRequested() {
    if (job->paused.load() == 1) return true;
    util::MutexLock lk(dl.dlMu);
    return dl.closing || !ownsJobLocked() || job->canceled;
}

RunState RunContext::state() {
    util::MutexLock lk(dl.dlMu);
    return {presentLocked(), job->runGen != gen, job->canceled, job->paused.load() == 1, dl.closing};
}

void RunContext::listChanged() {
    if (hooks.listChanged) hooks.listChanged();
}

void RunContext::end(const RunResult& result) {
    if (hooks.ended) hooks.ended(*this, result);
}

void RunContext::fail(int64_t size, const std::string& info, const std::string& error) {
    RunResult r{RunEnd::failed};
    r.size = size;
    r.info = info;
    r.error = error;
    end(r);
}

void RunContext::complete() {
    RunResult r{RunEnd::completed};
    // Whole files from the network carry where they came from, whatever the checksum says.
    platform::ignoreFailure(platform::markDownloaded(platform::NativePath::fromSystem(native), url),
                            "a volume that holds no marks keeps the file unmarked, as other browsers leave it");
    if (!digests.empty()) {
        {
            util::MutexLock lk(dl.dlMu);
            if (ownsJobLocked()) job->Info = "Verifying checksum\u2026";
        }
        listChanged();
        DigestCheck check = checkFileDigests(native, digests);
        if (check != DigestCheck::verified) {
            // The bytes on disk are not the file the link or the server named; a retry must not
            // take them for finished ranges.
            platform::removeFile(platform::NativePath::fromSystem(partPath(native)));
            if (check == DigestCheck::mismatch) {
                setAsideMismatch();
                fail(0, kChecksumMismatch, kChecksumMismatch);
            } else {
                fail(0, "The downloaded file could not be read to check its checksum");
            }
            return;
        }
        r.verified = true;
    }
    platform::removeFile(platform::NativePath::fromSystem(partPath(native)));
    end(r);
}

void RunContext::keepToLimits(int64_t n, const std::function<bool()>& stop) {
    ::keepToLimits(job->limit, dl.limit, n, stop, dl.tuning.stopPoll);
}

void RunContext::setAsideMismatch() {
    std::string folder = path.substr(0, path.find_last_of('\\') + 1);
    std::string name = lastPathElement(path);
    for (int n = 0; n <= 99; ++n) {
        std::string aside = notedName(name, n == 0 ? "checksum mismatch" : "checksum mismatch " + std::to_string(n + 1));
        std::string target = folder + aside;
        std::string nativeTarget = nativeText(target);
        if (nativeTarget.empty()) return;
        platform::Status moved = platform::renameNoReplace(platform::NativePath::fromSystem(native),
                                                           platform::NativePath::fromSystem(nativeTarget));
        if (moved.ok()) {
            util::MutexLock lk(dl.dlMu);
            if (!ownsJobLocked()) return;
            job->MismatchFrom = job->Path;
            job->Path = target;
            job->Name = aside;
            return;
        }
        if (moved.error() != std::errc::file_exists) return;  // the file stays under its own name
    }
}

void RunContext::markFileMade() {
    util::MutexLock lk(dl.dlMu);
    job->madeFile = true;
}

void RunContext::saveResume(const partInfo& p, bool durable) {
    {
        util::MutexLock lk(dl.dlMu);
        if (job->deleted) return;
    }
    platform::ignoreFailure(savePart(native, p, durable),
                            "the transfer goes on; without a resume file a later run starts from the beginning");
}

bool RunContext::roomFor(int64_t bytes) {
    platform::VolumeSpace v = platform::volumeSpace(platform::NativePath::fromSystem(native).parent()).valueOr({});
    if (bytes <= 0 || v.total == 0 || static_cast<uint64_t>(bytes) <= v.free) return true;
    char needed[32], free[32];
    std::snprintf(needed, sizeof needed, "%.1f", bytes / 1048576.0);
    std::snprintf(free, sizeof free, "%.1f", static_cast<double>(v.free) / 1048576.0);
    util::tell(e, util::Notice::NoRoomForDownload, {lastPathElement(path), needed, free});
    return false;
}
