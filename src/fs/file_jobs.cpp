#include "fs/file_jobs.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "fs/job_progress.h"
#include "fs/paste.h"
#include "fs/paste_staging.h"
#include "fs/path_parts.h"
#include "fs/properties.h"
#include "fs/protected_paths.h"
#include "platform/paths.h"
#include "platform/trash.h"
#include "platform/tree.h"
#include "util/notices.h"

namespace {

using Clock = JobProgress::Clock;

// Sends one job's progress, at most once per interval unless forced.
class Reporter {
public:
    Reporter(const util::Emitter& e, std::string id, std::string kind, std::chrono::milliseconds interval)
        : e_(e), id_(std::move(id)), kind_(std::move(kind)), progress_(interval) {}

    JobFigures& figures() { return progress_.figures; }
    void countingDone() { progress_.countingDone(Clock::now()); }

    void report(bool force = false) {
        auto now = Clock::now();
        if (!progress_.due(now) && !force) return;
        const JobFigures& f = progress_.figures;
        util::emit(e_, util::Signal::FileJobProgress, id_, kind_, f.counting, f.bytesDone, f.bytesTotal, f.itemsDone,
                   f.itemsTotal, f.current, progress_.speed(now), progress_.secondsLeft(now));
    }

    void finish(uint64_t done, bool cancelled, const std::vector<std::string>& failed) {
        util::emit(e_, util::Signal::FileJobDone, id_, kind_, done, cancelled, failed);
    }
    void finish(uint64_t done, bool cancelled, const std::vector<std::string>& failed,
                const std::vector<std::string>& placedFrom, const std::vector<std::string>& placedAs) {
        util::emit(e_, util::Signal::FileJobDone, id_, kind_, done, cancelled, failed, placedFrom, placedAs);
    }

private:
    util::Emitter e_;
    std::string id_, kind_;
    JobProgress progress_;
};

// The bytes and items at and below a native path, never entering a link; stops early when asked to.
platform::TreeCount countTree(const platform::NativePath& native, const std::atomic<bool>& cancel) {
    return platform::countTree(native, [&] { return cancel.load(); });
}

// Starts `body` on its own thread as a new job and answers its id.
template <typename Body>
std::string launch(FileJobs& jobs, Body body) {
    util::MutexLock lk(jobs.mu);
    for (auto it = jobs.jobs.begin(); it != jobs.jobs.end();) {
        if (it->second->finished) {
            if (it->second->thread.joinable()) it->second->thread.join();
            it = jobs.jobs.erase(it);
        } else {
            ++it;
        }
    }
    std::string id = "file-job-" + std::to_string(++jobs.lastId);
    auto job = std::make_unique<FileJob>();
    FileJob* j = job.get();
    j->thread = std::thread([j, id, body = std::move(body)]() mutable {
        body(id, j->cancel);
        j->finished = true;
    });
    jobs.jobs.emplace(id, std::move(job));
    return id;
}

}  // namespace

FileJobs::~FileJobs() {
    util::MutexLock lk(mu);
    for (auto& [id, job] : jobs) job->cancel = true;
    for (auto& [id, job] : jobs)
        if (job->thread.joinable()) job->thread.join();
}

std::string startPasteJob(FileJobs& jobs, const util::Emitter& e, std::vector<std::string> sources,
                          PasteOperation operation, const std::string& destination, PasteDecisions decisions) {
    const bool move = operation == PasteOperation::Cut;
    const auto interval = jobs.progressInterval;
    return launch(jobs, [e, sources = std::move(sources), decisions = std::move(decisions), move, destination,
                         interval](const std::string& id, const std::atomic<bool>& cancel) {
        Reporter r(e, id, move ? "move" : "copy", interval);
        StagingScope staging(destination);  // one record for the whole job, not one per item
        JobFigures& f = r.figures();
        r.report(true);
        std::vector<platform::TreeCount> sizes;
        for (const auto& s : sources) {
            if (cancel) break;
            auto native = platform::toNativePath(s);
            sizes.push_back(native ? countTree(*native, cancel) : platform::TreeCount{});
            f.bytesTotal += sizes.back().bytes;
            f.itemsTotal += sizes.back().items;
            r.report();
        }
        r.countingDone();
        r.report(true);

        PasteHooks hooks;
        hooks.bytes = [&](uint64_t n) {
            f.bytesDone += n;
            r.report();
            return !cancel;
        };
        hooks.fileStarted = [&](const std::string& name) {
            f.current = name;
            r.report();
        };
        hooks.fileDone = [&] { ++f.itemsDone; };
        hooks.stopped = [&] { return cancel.load(); };
        std::string placedName;
        hooks.placed = [&](const std::string& name) { placedName = name; };

        uint64_t done = 0, bytesBase = 0, itemsBase = 0;
        std::vector<std::string> failed, placedFrom, placedAs;
        for (size_t i = 0; i < sizes.size() && !cancel; ++i) {
            f.current = lastElement(sources[i]);
            r.report();
            placedName.clear();
            PasteOutcome out = pasteResolvedItem(sources[i], move, destination, decisions, hooks);
            if (out == PasteOutcome::Stopped) break;
            if (out == PasteOutcome::Pasted && !placedName.empty()) {
                placedFrom.push_back(sources[i]);
                placedAs.push_back(platform::joinPath(destination, placedName));
            }
            if (out == PasteOutcome::Pasted) ++done;
            if (out == PasteOutcome::Failed) failed.push_back(lastElement(sources[i]));
            bytesBase += sizes[i].bytes;
            itemsBase += sizes[i].items;
            f.bytesDone = bytesBase;
            f.itemsDone = itemsBase;
        }
        r.report(true);
        r.finish(done, cancel, failed, placedFrom, placedAs);
    });
}

std::string startDeleteJob(FileJobs& jobs, const util::Emitter& e, std::vector<std::string> given, bool permanent,
                           ForgetPath forget) {
    if (given.empty()) return "";
    std::vector<std::string> paths;
    for (auto& p : given) {
        if (isProtectedFolder(p)) util::tell(e, util::Notice::ProtectedFromDelete, {p});
        else paths.push_back(std::move(p));
    }
    const auto interval = jobs.progressInterval;
    return launch(jobs, [e, paths = std::move(paths), permanent, forget = std::move(forget),
                         interval](const std::string& id, const std::atomic<bool>& cancel) {
        Reporter r(e, id, permanent ? "delete" : "recycle", interval);
        JobFigures& f = r.figures();
        r.report(true);
        std::vector<std::optional<platform::NativePath>> natives;
        std::vector<uint64_t> items;
        for (const auto& p : paths) {
            natives.push_back(platform::toNativePath(p));
            // Items to the trash go whole; a permanent delete removes every file one by one.
            items.push_back(permanent && natives.back() ? countTree(*natives.back(), cancel).items : 1);
            f.itemsTotal += items.back();
            r.report();
        }
        uint64_t itemsBase = 0;
        r.countingDone();
        r.report(true);
        uint64_t done = 0;
        std::vector<std::string> failed;
        platform::RemoveHooks removal;
        removal.stop = [&] { return cancel.load(); };
        removal.removed = [&] {
            ++f.itemsDone;
            r.report();
        };
        for (size_t i = 0; i < paths.size() && !cancel; ++i) {
            f.current = lastElement(paths[i]);
            r.report();
            const std::optional<platform::NativePath>& native = natives[i];
            bool ok;
            if (!native) ok = false;
            else if (permanent) ok = platform::removeTree(*native, removal).ok();
            else ok = platform::moveToTrash(*native) || platform::moveToTrash(*native);
            if (cancel && !ok) break;
            if (ok) ++done;
            else if (native) failed.push_back(f.current);
            itemsBase += items[i];
            f.itemsDone = itemsBase;
        }
        if (done > 0 && forget)
            for (const auto& p : paths) forget(p);
        r.report(true);
        r.finish(done, cancel, failed);
    });
}

std::string startPropertiesJob(FileJobs& jobs, const util::Emitter& e, const std::string& path) {
    const auto interval = jobs.progressInterval;
    return launch(jobs, [e, path, interval](const std::string& id, const std::atomic<bool>& cancel) {
        Reporter r(e, id, "properties", interval);
        JobFigures& f = r.figures();
        f.current = lastElement(path);
        r.report(true);
        std::string facts = getProperties(path, [&](int64_t bytes, int64_t files) {
            f.bytesDone = static_cast<uint64_t>(bytes);
            f.itemsDone = static_cast<uint64_t>(files);
            r.report();
            return !cancel;
        });
        util::emit(e, util::Signal::PropertiesReady, id, cancel ? std::string() : facts);
    });
}

std::string startWorkJob(FileJobs& jobs, const util::Emitter& e, const std::string& kind,
                         std::function<bool(const WorkTick& tick)> work) {
    const auto interval = jobs.progressInterval;
    return launch(jobs,
                  [e, kind, work = std::move(work), interval](const std::string& id, const std::atomic<bool>& cancel) {
                      Reporter r(e, id, kind, interval);
                      JobFigures& f = r.figures();
                      f.itemsTotal = 1;
                      r.report(true);
                      WorkTick tick = [&](uint64_t done, uint64_t total, const std::string& current) {
                          if (f.counting && total > 0) {
                              f.bytesTotal = total;
                              r.countingDone();
                              r.report(true);
                          }
                          f.bytesDone = std::min(done, f.bytesTotal);
                          f.current = current;
                          r.report();
                          return !cancel;
                      };
                      const bool ok = work(tick);
                      if (f.counting) r.countingDone();
                      f.itemsDone = ok ? 1 : 0;
                      if (ok) f.bytesDone = f.bytesTotal;
                      r.report(true);
                      r.finish(f.itemsDone, cancel && !ok, {});
                  });
}

bool cancelFileJob(FileJobs& jobs, const std::string& id) {
    util::MutexLock lk(jobs.mu);
    auto it = jobs.jobs.find(id);
    if (it == jobs.jobs.end() || it->second->finished) return false;
    it->second->cancel = true;
    return true;
}
