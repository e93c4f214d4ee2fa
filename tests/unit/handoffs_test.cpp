#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fs/handoffs.h"
#include "fs/open_items.h"
#include "platform/paths.h"
#include "support/gio_sandbox.h"
#include "support/recorder.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::string win(const fs::path& p) { return platform::toWindows(p.string()); }
// What the recording application is started with: GLib hands local files over as paths.
std::string openedAs(const fs::path& p) { return p.string(); }

// Puts a stand-in terminal first on the search path; it records its working folder and arguments.
struct FakeTerminal {
    TempDir bin;
    std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    FakeTerminal() {
        bin.write("x-terminal-emulator", "#!/bin/sh\n{ pwd; echo \"args:$#\"; } > \"" + bin.native("started") + ".tmp\"\nmv \"" +
                                            bin.native("started") + ".tmp\" \"" + bin.native("started") + "\"\n");
        fs::permissions(bin.path / "x-terminal-emulator", fs::perms::owner_all);
        setenv("PATH", (bin.native() + ":" + savedPath).c_str(), 1);
    }
    ~FakeTerminal() { setenv("PATH", savedPath.c_str(), 1); }
    std::string started() {
        for (int i = 0; i < 250 && !bin.exists("started"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::string s = bin.read("started");
        fs::remove(bin.path / "started");
        return s;
    }
};

}  // namespace

TEST(OpenFile, OpensWithDefaultApplicationAndCountsFilesOnly) {
    TempHome home;
    home.write("docs/note.txt", "hello");
    fs::create_directories(home.path / "docs/folder");
    Settings s;
    SignalRecorder rec;
    gio_sandbox::clearOpened();
    for (int i = 0; i < 3; ++i) openFile(s, rec.emitter, win(home.path / "docs/note.txt"));
    openFile(s, rec.emitter, win(home.path / "docs/folder"));
    auto opened = gio_sandbox::opened(4);
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(std::count(opened.begin(), opened.end(), openedAs(home.path / "docs/note.txt")), 3);
    EXPECT_EQ(std::count(opened.begin(), opened.end(), openedAs(home.path / "docs/folder")), 1);
    EXPECT_EQ(s.frequent.size(), 1u);
    EXPECT_EQ(s.frequent[win(home.path / "docs/note.txt")], 3);
    EXPECT_EQ(rec.names(), std::vector<std::string>(3, "frequent_file_updated"));
    EXPECT_NE(home.read(".oskelifile_frequent.json").find("\": 3"), std::string::npos);
}

TEST(OpenFile, MissingPathToastsAndOpensNothing) {
    TempHome home;
    Settings s;
    SignalRecorder rec;
    gio_sandbox::clearOpened();
    openFile(s, rec.emitter, win(home.path / "missing.txt"));
    ASSERT_EQ(rec.names(), std::vector<std::string>{"error_toast"});
    EXPECT_EQ(rec.got[0].args[0], "File not found");
    EXPECT_TRUE(s.frequent.empty());
    EXPECT_TRUE(gio_sandbox::opened(1, 0.3).empty());
}

TEST(ShellOpen, RecycleBinOpensTheTrashAndOtherShellLocationsNothing) {
    gio_sandbox::clearOpened();
    shellOpen("shell:Downloads");
    shellOpen("shell:RecycleBinFolder");
    EXPECT_EQ(gio_sandbox::opened(1), std::vector<std::string>{"trash:///"});
}

TEST(OpenTerminal, StartsInTheFolderWithoutNamingIt) {
    TempDir t;
    t.write("odd; rm -rf x 'q' \"d\" $(id)/file.txt", "x");
    const fs::path odd = t.path / "odd; rm -rf x 'q' \"d\" $(id)";
    struct Case {
        fs::path given, expected;
    };
    const Case cases[] = {
        {odd, odd},                        // a folder: itself
        {odd / "file.txt", odd},           // a file: its folder
        {odd / "missing" , odd},           // missing: its parent
    };
    FakeTerminal term;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.string());
        EXPECT_TRUE(openTerminal(win(c.given)));
        EXPECT_EQ(term.started(), c.expected.string() + "\nargs:0\n");
    }
}

TEST(OpenTerminal, AnswersFalseWhenNoTerminalProgramIsFound) {
    TempDir empty;
    const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", empty.native().c_str(), 1);
    const bool started = openTerminal(win(empty.path));
    setenv("PATH", saved.c_str(), 1);
    EXPECT_FALSE(started);
}
