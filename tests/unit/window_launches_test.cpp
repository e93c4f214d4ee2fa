// Second windows: at most a few may wait for their page at once; a window whose page came no
// longer counts.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/startup.h"
#include "host/window_launches.h"
#include "platform/env.h"
#include "platform/file_io.h"
#include "platform/item_status.h"
#include "platform/process.h"
#include "platform/fs_path.h"
#include "platform/paths.h"
#include "support/call_method.h"
#include "support/recorder.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The application with the program starts recorded instead of made.
struct Launcher {
    App app;
    SignalRecorder signals;
    std::vector<std::vector<std::string>> started;
    bool startWorks = true;
    TempDir folder;
    Launcher() {
        app.signals = signals.emitter;
        app.windows.spawn = [this](const std::vector<std::string>& argv) {
            started.push_back(argv);
            return startWorks;
        };
    }
    ~Launcher() {
        for (const auto& f : app.tempFiles) platform::removeFile(f);
    }
    std::string open() {
        return callMethod(app, "open_in_new_window", util::Json::array({platform::toWindows(folder.native())}));
    }
    size_t toasts() {
        size_t n = 0;
        for (const auto& s : signals.snapshot()) n += s.name == "error_toast";
        return n;
    }
    // The mark that a started window was handed, as its own command line gives it.
    std::string markOf(size_t i) {
        std::vector<const char*> argv;
        for (const auto& a : started.at(i)) argv.push_back(a.c_str());
        return parseCommandLine(static_cast<int>(argv.size()), argv.data()).windowMark;
    }
};

bool exists(const std::string& native) { return fs::exists(platform::fsPath(native)); }

TEST(WindowLaunches, AtMostAFewWaitForTheirPageAtOnce) {
    Launcher l;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(l.open(), "true") << i;
    ASSERT_EQ(l.started.size(), 3u);
    EXPECT_EQ(l.toasts(), 0u);
    // Each is handed a mark of its own in the temporary folder, and the folder after "--".
    for (size_t i = 0; i < 3; ++i) {
        const auto& argv = l.started[i];
        ASSERT_GE(argv.size(), 4u);
        EXPECT_EQ(argv[argv.size() - 2], "--");
        EXPECT_EQ(argv.back(), platform::toWindows(l.folder.native()));
        std::string mark = l.markOf(i);
        EXPECT_TRUE(exists(mark)) << mark;
        EXPECT_EQ(platform::realPath(platform::NativePath::fromSystem(mark).parent()).valueOr({}),
                  platform::realPath(platform::tempDir()).valueOr({})) << mark;
    }
    EXPECT_NE(l.markOf(0), l.markOf(1));

    // A fourth is refused with a toast and nothing is started.
    EXPECT_EQ(l.open(), "false");
    EXPECT_EQ(l.started.size(), 3u);
    EXPECT_EQ(l.toasts(), 1u);

    // The first window's page comes: its "initialize" frees a place.
    {
        App second;
        second.windowMark = platform::NativePath::fromSystem(l.markOf(0));
        callMethod(second, "initialize", util::Json::array());
        EXPECT_FALSE(exists(l.markOf(0)));
    }
    EXPECT_EQ(l.open(), "true");
    EXPECT_EQ(l.started.size(), 4u);
    EXPECT_EQ(l.open(), "false");

    // A window whose page never came (it ended first) stops counting after the wait limit.
    l.app.windows.waitLimit = std::chrono::milliseconds(0);
    EXPECT_EQ(l.open(), "true");
}

TEST(WindowLaunches, AFailedStartLeavesNoMarkAndNoToast) {
    Launcher l;
    l.startWorks = false;
    EXPECT_EQ(l.open(), "false");
    ASSERT_EQ(l.started.size(), 1u);
    EXPECT_FALSE(exists(l.markOf(0)));
    EXPECT_EQ(l.toasts(), 0u);
    EXPECT_TRUE(l.app.tempFiles.empty());
    // The failures take no place: three more start.
    l.startWorks = true;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(l.open(), "true") << i;
}

TEST(WindowLaunches, AMarkIsOnlyEverAMarkFileOfTheTemporaryFolder) {
    TempDir elsewhere;
    elsewhere.write("oskeli-window-123.wait", "");
    std::string other = (platform::tempDir() / "oskeli-other-123.wait").text();
    ASSERT_TRUE(platform::createNewFile(platform::NativePath::fromSystem(other)));
    for (const std::string& path : {elsewhere.native("oskeli-window-123.wait"), other}) {
        releaseWindowMark(platform::NativePath::fromSystem(path));
        EXPECT_TRUE(exists(path)) << path;
    }
    platform::removeFile(platform::NativePath::fromSystem(other));
}

}  // namespace
