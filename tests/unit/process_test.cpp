// Programs this process starts must not inherit its termination handling.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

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
