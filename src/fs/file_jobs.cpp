#include "fs/file_jobs.h"

#include <filesystem>
#include <optional>
#include <vector>

#include "fs/job_progress.h"
#include "fs/paste.h"
#include "fs/paste_staging.h"
#include "fs/path_parts.h"
#include "fs/properties.h"
#include "fs/protected_paths.h"
#include "platform/fs_path.h"
#include "platform/paths.h"
#include "platform/trash.h"
#include "util/json.h"

namespace stdfs = std::filesystem;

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

struct Size {
    uint64_t bytes = 0;
    uint64_t items = 0;  // files and links; folders are not counted
};

// The bytes and items below a native path, never following links; stops early when asked to.
Size countTree(const platform::NativePath& native, const std::atomic<bool>& cancel) {
    Size s;
    std::error_code ec;
    const stdfs::path path = platform::fsPath(native.text());
    auto st = stdfs::symlink_status(path, ec);
    if (ec) return s;
    if (!stdfs::is_directory(st)) {
        s.items = 1;
        if (stdfs::is_regular_file(st)) s.bytes = stdfs::file_size(path, ec);
        if (ec) s.bytes = 0;
        return s;
    }
    for (stdfs::recursive_directory_iterator it(path, stdfs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end && !cancel; it.increment(ec)) {
        // The entry's type comes from the listing itself: only a file's size costs a call.
        std::error_code e2;
        const bool link = it->is_symlink(e2);
        if (!link && it->is_directory(e2)) continue;
        ++s.items;
        if (!link && it->is_regular_file(e2)) {
            uint64_t n = it->file_size(e2);
            if (!e2) s.bytes += n;
        }
    }
    return s;
}

// Starts `body` on its own thread as a new job and answers its id.
template <typename Body>
std::string launch(FileJobs& jobs, Body body) {
    std::lock_guard lk(jobs.mu);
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

// Permanently deletes a native path with everything inside, never following links, and stops
// between entries when asked to. `onEntry` is told of each entry gone. True when it is all gone.
bool removeTree(const platform::NativePath& native, const std::atomic<bool>& cancel, const std::function<void()>& onEntry) {
    std::error_code ec;
    const stdfs::path path = platform::fsPath(native.text());
    auto st = stdfs::symlink_status(path, ec);
    if (ec) return ec == std::errc::no_such_file_or_directory;
    bool ok = true;
    if (stdfs::is_directory(st)) {
        std::vector<platform::NativePath> children;
        for (stdfs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
            children.push_back(platform::NativePath::fromSystem(platform::utf8Of(it->path())));
        if (ec) return false;
        for (const auto& c : children) {
            if (cancel) return false;
            ok = removeTree(c, cancel, onEntry) && ok;
        }
    }
    if (cancel || !ok) return false;
    stdfs::remove(path, ec);
    if (ec) return false;
    if (!stdfs::is_directory(st)) onEntry();
    return true;
}

}  // namespace

FileJobs::~FileJobs() {
    std::lock_guard lk(mu);
    for (auto& [id, job] : jobs) job->cancel = true;
    for (auto& [id, job] : jobs)
        if (job->thread.joinable()) job->thread.join();
}

std::string startPasteJob(FileJobs& jobs, const util::Emitter& e, std::vector<std::string> sources,
                          const std::string& operation, const std::string& destination,
                          const std::string& decisionsJson) {
    auto decisions = parsePasteDecisions(decisionsJson);
    if (!decisions || (operation != "copy" && operation != "cut")) return "";
    const bool move = operation == "cut";
    const auto interval = jobs.progressInterval;
    return launch(jobs, [e, sources = std::move(sources), decisions = std::move(*decisions), move, destination,
                         interval](const std::string& id, const std::atomic<bool>& cancel) {
        Reporter r(e, id, move ? "move" : "copy", interval);
        StagingScope staging(destination);  // one record for the whole job, not one per item
        JobFigures& f = r.figures();
        r.report(true);
        std::vector<Size> sizes;
        for (const auto& s : sources) {
            if (cancel) break;
            auto native = platform::toNativePath(s);
            sizes.push_back(native ? countTree(*native, cancel) : Size{});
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
        if (isProtectedFolder(p)) util::emit(e, util::Signal::ErrorToast, protectedFolderMessage("delete", p));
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
        for (size_t i = 0; i < paths.size() && !cancel; ++i) {
            f.current = lastElement(paths[i]);
            r.report();
            const std::optional<platform::NativePath>& native = natives[i];
            bool ok;
            if (!native) ok = false;
            else if (permanent) ok = removeTree(*native, cancel, [&] {
                ++f.itemsDone;
                r.report();
            });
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

bool cancelFileJob(FileJobs& jobs, const std::string& id) {
    std::lock_guard lk(jobs.mu);
    auto it = jobs.jobs.find(id);
    if (it == jobs.jobs.end() || it->second->finished) return false;
    it->second->cancel = true;
    return true;
}
