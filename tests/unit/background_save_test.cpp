// The jobs file's writer: callers never wait for the disk, a burst of changes is folded into few
// writes, the newest state is the one left on disk, and what is due is written before the end.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "downloads/background_save.h"
#include "downloads/saved_jobs.h"
#include "support/download_fixture.h"

namespace {

// A write that can be held until the test lets it go, recording the state it saw.
struct HeldWrite {
    std::mutex mu;
    std::condition_variable cv;
    bool holding = true;
    int entered = 0;
    int state = 0;             // what the writer encodes
    std::vector<int> written;  // the state each write saw

    void operator()() {
        std::unique_lock lk(mu);
        ++entered;
        cv.notify_all();
        cv.wait(lk, [&] { return !holding; });
        written.push_back(state);
    }
    void waitEntered(int n) {
        std::unique_lock lk(mu);
        cv.wait(lk, [&] { return entered >= n; });
    }
    void release() {
        std::lock_guard lk(mu);
        holding = false;
        cv.notify_all();
    }
};

TEST(BackgroundSave, MarksWhileAWriteRunsAreFoldedIntoOneWriteOfTheNewestState) {
    HeldWrite w;
    BackgroundSave save([&] { w(); });
    save.due();  // returns although the write it starts is held
    w.waitEntered(1);
    for (int i = 1; i <= 100; ++i) {
        {
            std::lock_guard lk(w.mu);
            w.state = i;
        }
        save.due();
    }
    w.release();
    save.flush();
    std::lock_guard lk(w.mu);
    ASSERT_EQ(w.written.size(), 2u) << "the held write and one for the hundred marks after it";
    EXPECT_EQ(w.written.back(), 100);
    EXPECT_EQ(save.writes(), 2u);
}

TEST(BackgroundSave, WhatIsDueIsWrittenBeforeTheEnd) {
    std::atomic<int> writes{0};
    {
        BackgroundSave save([&] { ++writes; });
        save.flush();  // nothing due: returns at once
        EXPECT_EQ(writes.load(), 0);
        save.due();
    }
    EXPECT_EQ(writes.load(), 1);
}

TEST(BackgroundSave, AChangeOfTheJobListReachesTheFileWithoutTheCallerWriting) {
    DownloadFixture f;
    f.dl->keepJobs = true;
    for (int i = 0; i < 100; ++i)
        f.put(std::to_string(1000 + i), JobStatus::paused, f.folder() + "\\" + std::to_string(i) + ".bin",
              "http://127.0.0.1:9/j.bin");
    for (int i = 0; i < 100; ++i) emitDownloads(*f.dl, f.rec.emitter);
    flushJobs(*f.dl);
    EXPECT_EQ(decodeJobs(f.home.read(".oskelifile_download_jobs.json")).size(), 100u);

    // The program's end writes what is still due: the last change is kept.
    f.put("z999", JobStatus::paused, f.folder() + "\\z.bin", "http://127.0.0.1:9/z.bin");
    emitDownloads(*f.dl, f.rec.emitter);
    f.restart();
    EXPECT_EQ(decodeJobs(f.home.read(".oskelifile_download_jobs.json")).size(), 101u);
}

}  // namespace
