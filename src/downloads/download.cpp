#include "downloads/download.h"

#include "downloads/saved_jobs.h"

Downloads::Downloads() : jobsWriter([this] { writeJobsFile(*this); }) {}

Downloads::~Downloads() {
    util::MutexLock lk(dlMu);
    closing = true;  // every run's stop condition now holds, and no new run starts
    runEnded.wait(lk, [this]() REQUIRES(dlMu) { return runs == 0; });
}

bool pathHeldByJobLocked(const Downloads& dl, const std::string& path) {
    for (const auto& [id, d] : dl.downloads)
        if (d->Path == path) return true;
    return false;
}
