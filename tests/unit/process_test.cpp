// Programs this process starts must not inherit its termination handling; a thread lowered to
// background priority is the only one lowered.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "fs/walk_pool.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "support/temp_dir.h"

TEST(Process, ChildrenStartWithNoBlockedSignals) {
    platform::onTerminate([] { platform::quickExit(1); });
    TempDir t;
    const auto out = t.path / "mask.txt";
    ASSERT_TRUE(platform::spawnDetached(
        {"/bin/sh", "-c", "grep '^SigBlk' /proc/self/status > mask.tmp && mv mask.tmp mask.txt"}, t.at()));
    for (int i = 0; i < 200 && !std::filesystem::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "SigBlk:\t0000000000000000\n");
}

namespace {

// Whether the calling thread runs only on processor time nothing else wants.
bool runsInBackground() { return sched_getscheduler(0) == SCHED_IDLE || getpriority(PRIO_PROCESS, gettid()) == 19; }

}  // namespace

// The lowered thread alone is lowered; a walk pool asked to lowers every helper before its first
// task, while the thread that made the pool keeps its priority.
TEST(Process, BackgroundPriorityIsTheCallingThreadsAndAWalkPoolsHelpers) {
    bool lowered = false, worked = false;
    std::thread([&] {
        worked = platform::runThisThreadInBackground();
        lowered = runsInBackground();
    }).join();
    EXPECT_TRUE(worked);
    EXPECT_TRUE(lowered);
    EXPECT_FALSE(runsInBackground());

    WalkPool pool(2, [] { platform::runThisThreadInBackground(); });
    std::promise<bool> onHelper;
    auto task = pool.submit([&] { onHelper.set_value(runsInBackground()); });
    // Waiting on the future (not the pool) leaves the task to a helper.
    EXPECT_TRUE(onHelper.get_future().get());
    pool.wait(task);
    EXPECT_FALSE(runsInBackground());
}
