// Programs started with a Windows command line: the arguments each started program sees are
// exactly the ones given, by the C runtime's splitting rules.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <sstream>
#include <thread>

#include "platform/child_process.h"
#include "platform/paths.h"
#include "platform/shell.h"
#include "platform/windows/command_line.h"
#include "under_wine.h"
#include "win_temp_dir.h"

using namespace platform;

TEST(WinCommandLine, QuotesByTheRuntimeRules) {
    struct Case {
        const wchar_t *arg, *quoted;
    } cases[] = {
        {L"plain", L"plain"},
        {L"", L"\"\""},
        {L"a b", L"\"a b\""},
        {L"tab\there", L"\"tab\there\""},
        {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
        {L"C:\\dir\\", L"C:\\dir\\"},
        {L"C:\\my dir\\", L"\"C:\\my dir\\\\\""},
        {L"a\\\\b", L"a\\\\b"},
        {L"a\\\"b", L"\"a\\\\\\\"b\""},
        {L"\\\\server\\share", L"\\\\server\\share"},
    };
    for (const auto& c : cases) EXPECT_EQ(win::quoteArgument(c.arg), c.quoted);
}

TEST(WinCommandLine, ProgramNameAndRefusals) {
    EXPECT_EQ(win::commandLine({L"C:\\Program Files\\x.exe", L"a b"}).value_or(L"?"),
              L"\"C:\\Program Files\\x.exe\" \"a b\"");
    EXPECT_FALSE(win::commandLine({}));
    EXPECT_FALSE(win::commandLine({L"bad\"name.exe"}));
    EXPECT_FALSE(win::commandLine({L"x.exe", std::wstring(L"a\0b", 3)}));
}

namespace {

std::string helper() { return (selfExecutable()->parent() / "arg_echo.exe").text(); }

std::vector<std::string> echoed(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    size_t n;
    char colon;
    while (in >> n && in.get(colon)) {
        std::string a(n, '\0');
        in.read(a.data(), static_cast<std::streamsize>(n));
        in.get();
        out.push_back(a);
    }
    return out;
}

}  // namespace

TEST(WinChildProcess, ArgumentsArriveExactly) {
    WinTempDir dir;
    const std::vector<std::string> args = {
        "plain", "", "two words", "say \"hi\"", "C:\\my dir\\", "a\\\\b", "a\\\"b", "trailing\\", "\xc3\xa4 \xe2\x82\xac",
        "*?", "%PATH%", "&|<>^",
    };
    std::vector<std::string> argv = {helper(), dir.native("args.txt"), "7"};
    argv.insert(argv.end(), args.begin(), args.end());
    EXPECT_EQ(runProgram(argv, std::chrono::seconds(60)), 7);
    EXPECT_EQ(echoed(dir.read("args.txt")), args);
}

TEST(WinChildProcess, RefusesAndTimesOut) {
    WinTempDir dir;
    EXPECT_EQ(runProgram({dir.native("missing.exe")}, std::chrono::seconds(10)), -1);
    EXPECT_EQ(runProgram({helper(), dir.native("a.txt"), "0", std::string("a\0b", 3)}, std::chrono::seconds(10)), -1);
    // The limit leaves wine time to start the helper, which writes its file before it hangs: a
    // child ended while wine still sets it up may outlive the kill and hold the test's output.
    EXPECT_EQ(runProgram({helper(), dir.native("hang.txt"), "hang"}, std::chrono::seconds(5)), -1);
    EXPECT_TRUE(dir.exists("hang.txt"));
}

TEST(WinChildProcess, AStopEndsTheRunAtOnce) {
    WinTempDir dir;
    std::atomic<bool> stop{false};
    // Stopped once the helper has written its file and hangs; the hour-long limit never comes.
    std::thread stopper([&] {
        while (!dir.exists("hang.txt")) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stop = true;
    });
    EXPECT_EQ(runProgram({helper(), dir.native("hang.txt"), "hang"}, std::chrono::hours(1), stop), -1);
    stopper.join();
    // Without a stop the flag changes nothing.
    std::atomic<bool> never{false};
    EXPECT_EQ(runProgram({helper(), dir.native("args.txt"), "3"}, std::chrono::seconds(60), never), 3);
}

TEST(WinChildProcess, FindsProgramsOnThePathOnly) {
    auto cmd = findProgram("cmd");
    ASSERT_TRUE(cmd);
    EXPECT_TRUE(cmd->text().ends_with("cmd.exe")) << cmd->text();
    EXPECT_TRUE(isAbsoluteNative(cmd->text()));
    EXPECT_EQ(findProgram("cmd.exe").valueOr({}), *cmd);
    EXPECT_EQ(findProgram("no-such-program-here").error(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(findProgram("").error(), std::errc::invalid_argument);
    EXPECT_EQ(findProgram(helper()).valueOr({}).text(), helper());
    EXPECT_EQ(findProgram("relative\\arg_echo.exe").error(), std::errc::no_such_file_or_directory);
}

TEST(WinShell, StartsDetachedProgramsInTheirFolder) {
    WinTempDir dir;
    dir.mkdir("work");
    // The helper writes a relative file name: it lands in the working folder it was given.
    ASSERT_TRUE(spawnDetached({helper(), "started.txt", "0", "x y"}, dir.path("work")));
    for (int i = 0; i < 6000 && dir.read("work\\started.txt").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(echoed(dir.read("work\\started.txt")), std::vector<std::string>{"x y"});
    EXPECT_EQ(spawnDetached({dir.native("missing.exe")}, NativePath()).error(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(spawnDetached({}, NativePath()).error(), std::errc::invalid_argument);
    // Refused before anything is handed to the shell.
    EXPECT_FALSE(openWebPage("ftp://example.org/"));
    EXPECT_FALSE(openWebPage("file:///C:/Windows/win.ini"));
    EXPECT_EQ(openDefault(NativePath()).error(), std::errc::invalid_argument);
    EXPECT_EQ(openDefault(NativePath::fromSystem(std::string("C:\\a\0b", 6))).error(), std::errc::invalid_argument);
}

TEST(WinShell, OpenWithChooserRefusesWhatItCannotOpen) {
    WinTempDir dir;
    dir.mkdir("folder");
    EXPECT_TRUE(hasOpenWithChooser());
    EXPECT_EQ(openWithChooser(NativePath()).error(), std::errc::invalid_argument);
    EXPECT_EQ(openWithChooser(NativePath::fromSystem(std::string("C:\\a\0b", 6))).error(), std::errc::invalid_argument);
    EXPECT_EQ(openWithChooser(dir.path("missing.txt")).error(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(openWithChooser(dir.path("folder")).error(), std::errc::is_a_directory);
}

TEST(WinShell, OpenWithChooserShowsTheShellsChooser) {
    if (!underWine()) GTEST_SKIP() << "the chooser waits for a person's choice";
    WinTempDir dir;
    dir.write("a.txt", "a");
    auto shown = openWithChooser(dir.path("a.txt"));
    if (shown.error() == std::errc::not_supported) GTEST_SKIP() << "wine's SHOpenWithDialog is a stub (E_NOTIMPL)";
    ADD_FAILURE() << "SHOpenWithDialog answered \"" << shown.error().message() << "\": wine has a chooser now";
}
