// The local channel on which the browsers' native messaging host hands the running program its
// downloads: one listener per profile, answers come back, nobody listening is told apart, and a
// folder someone else could enter is never used.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/handoff_channel.h"
#include "platform/random.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

struct ChannelFixture {
    TempDir runtime;
    ScopedEnv env{"XDG_RUNTIME_DIR", runtime.native().c_str()};
    std::string channel = platform::handoffChannelName(runtime.native());
};

TEST(HandoffChannel, AMessageGetsItsAnswerAndOneProgramListensPerProfile) {
    ChannelFixture f;
    EXPECT_EQ(platform::sendHandoff(f.channel, "x", 2000).error(), std::errc::no_such_file_or_directory)
        << "before anyone listened the channel's folder is not there";
    auto listener = platform::listenForHandoffs(f.channel, [](const std::string& m) { return "got " + m; });
    ASSERT_TRUE(listener) << listener.error().message();

    std::string big(300000, 'b');  // more than one socket buffer
    for (const std::string& m : {std::string("{\"a\":1}"), big}) {
        auto answer = platform::sendHandoff(f.channel, m, 5000);
        ASSERT_TRUE(answer) << answer.error().message();
        EXPECT_EQ(*answer, "got " + m);
    }
    EXPECT_EQ(platform::listenForHandoffs(f.channel, [](const std::string&) { return ""; }).error(),
              std::errc::file_exists);
    EXPECT_NE(platform::handoffChannelName("/home/a"), platform::handoffChannelName("/home/b"));

    listener->reset();
    EXPECT_EQ(platform::sendHandoff(f.channel, "x", 2000).error(), std::errc::no_such_file_or_directory)
        << "the socket goes with its listener";
    // A socket left behind by a program that was killed is taken over.
    auto again = platform::listenForHandoffs(f.channel, [](const std::string&) { return "new"; });
    ASSERT_TRUE(again);
    EXPECT_EQ(*platform::sendHandoff(f.channel, "x", 5000), "new");
}

TEST(HandoffChannel, AFolderOthersMayEnterIsNotUsed) {
    ChannelFixture f;
    std::filesystem::path dir = f.runtime.path / ("oskeli-file-explorer-" + std::to_string(::getuid()));
    std::filesystem::create_directory(dir);
    ::chmod(dir.c_str(), 0777);
    EXPECT_EQ(platform::listenForHandoffs(f.channel, [](const std::string&) { return ""; }).error(),
              std::errc::permission_denied);
    EXPECT_EQ(platform::sendHandoff(f.channel, "x", 2000).error(), std::errc::permission_denied);
}

TEST(HandoffChannel, AMessageOverTheLimitIsNotSent) {
    ChannelFixture f;
    auto listener = platform::listenForHandoffs(f.channel, [](const std::string&) { return "ok"; });
    ASSERT_TRUE(listener);
    EXPECT_EQ(platform::sendHandoff(f.channel, std::string(platform::kMostHandoffBytes + 1, 'x'), 2000).error(),
              std::errc::message_size);
}

}  // namespace
