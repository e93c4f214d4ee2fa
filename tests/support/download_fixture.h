#pragma once
// A download manager over a temporary profile folder, with short timings, recording its signals.
#include <chrono>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "downloads/download.h"
#include "downloads/jobs.h"
#include "downloads/queue_control.h"
#include "platform/paths.h"
#include "support/recorder.h"
#include "support/temp_dir.h"

struct JobView {
    bool present = false;
    std::string status, info, eta;
    int64_t done = 0, total = 0, segments = 0, progress = 0;
    bool resumable = false;
};

struct DownloadFixture {
    TempHome home;
    SignalRecorder rec;  // declared before dl: runs hold a reference to its emitter
    std::unique_ptr<Downloads> dl = make();

    static std::unique_ptr<Downloads> make() {
        auto d = std::make_unique<Downloads>();
        d->tuning.retryUnit = std::chrono::milliseconds(20);
        d->tuning.stallSeconds = 2;
        d->tuning.probeTimeoutMs = 5000;
        d->tuning.stopPoll = std::chrono::milliseconds(20);
        // No range is split and none gets a second connection unless a test asks for it: on a busy
        // machine a fast loopback transfer may look slow, and the bytes each test expects on the
        // wire would vary. A long `splitMinTime` alone is not enough: a range whose connection has
        // not delivered for a second counts as standing still, and one standing still is always
        // worth splitting. No range is as long as `minSplit` twice.
        d->tuning.minSplit = int64_t{1} << 50;
        d->tuning.splitMinTime = std::chrono::hours(1);
        d->tuning.endgameStall = std::chrono::hours(1);
        d->tuning.stragglerAfter = std::chrono::hours(1);
        return d;
    }
    // Stops every run (as at program exit) and starts a new, empty download manager.
    void restart() {
        dl.reset();
        dl = make();
    }

    std::string folder() const { return platform::toWindows(home.native("dl")); }
    std::string nativeTarget(const std::string& name) const { return home.native("dl/" + name); }

    // Adds a download and returns its id ("" when none was added). A small file may be complete,
    // and so out of the table, before the call returns: its id is then found in the history.
    std::string add(const std::string& url, const std::string& name, const std::string& folderPath = "") {
        std::vector<std::string> before = rowIds();
        startExternalDownloadFast(*dl, rec.emitter, url, name, folderPath.empty() ? folder() : folderPath);
        for (const auto& id : rowIds())
            if (std::find(before.begin(), before.end(), id) == before.end()) return id;
        return "";
    }
    // Holds the queue and adds `n` downloads of `url` ("q0.bin", "q1.bin", ...): nothing starts
    // until the test says, so their limits and places are set before their first byte.
    std::vector<std::string> addHeld(const std::string& url, int n) {
        setQueueHeld(*dl, rec.emitter, true);
        std::vector<std::string> added;
        for (int i = 0; i < n; ++i) added.push_back(add(url, "q" + std::to_string(i) + ".bin"));
        return added;
    }
    // Puts a job into the table without starting it.
    std::shared_ptr<Download> put(const std::string& id, JobStatus status, const std::string& path,
                                  const std::string& url = "http://h/f.bin") {
        auto d = std::make_shared<Download>();
        d->ID = id;
        d->URL = url;
        d->Path = path;
        d->Name = lastPathElement(path);
        d->Status = status;
        std::lock_guard lk(dl->dlMu);
        dl->downloads[id] = d;
        return d;
    }
    std::vector<std::string> ids() {
        std::lock_guard lk(dl->dlMu);
        std::vector<std::string> v;
        for (const auto& [id, d] : dl->downloads) v.push_back(id);
        return v;
    }
    // Ids of the jobs and of the history entries.
    std::vector<std::string> rowIds() {
        std::vector<std::string> v = ids();
        std::lock_guard lk(dl->dlMu);
        for (const auto& h : dl->history) v.push_back(h.ID);
        return v;
    }
    JobView job(const std::string& id) {
        std::lock_guard lk(dl->dlMu);
        auto it = dl->downloads.find(id);
        if (it == dl->downloads.end()) return {};
        const Download& d = *it->second;
        return {true, statusText(d.Status), d.Info, d.ETA, d.Done, d.Total, d.Segments, d.Progress, d.Resumable};
    }
    size_t historySize() {
        std::lock_guard lk(dl->dlMu);
        return dl->history.size();
    }
    int runs() {
        std::lock_guard lk(dl->dlMu);
        return dl->runs;
    }

    static bool waitFor(const std::function<bool()>& cond, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (cond()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return cond();
    }
    bool waitStatus(const std::string& id, const std::string& status) {
        return waitFor([&] { return job(id).status == status; });
    }
    // Completed: the job left the table for the history. When it does not, says where it stands.
    ::testing::AssertionResult waitCompleted(const std::string& id) {
        bool done = waitFor([&] {
            std::lock_guard lk(dl->dlMu);
            for (const auto& h : dl->history)
                if (h.ID == id) return true;
            return false;
        });
        if (done) return ::testing::AssertionSuccess();
        JobView j = job(id);
        if (!j.present) return ::testing::AssertionFailure() << "not completed and not in the table";
        return ::testing::AssertionFailure() << "not completed: status \"" << j.status << "\", info \"" << j.info
                                             << "\", " << j.done << " of " << j.total << " bytes";
    }
    bool waitIdle() {
        return waitFor([&] { return runs() == 0; });
    }
};
