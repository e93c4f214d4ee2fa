// The program's own command line read back into its arguments: the C runtime's rules, wide
// text kept whole, and the paths the shell substitutes for "%1" of the folder and drive commands.
#include <gtest/gtest.h>

#include "platform/windows/command_line.h"
#include "platform/windows/folder_handler.h"
#include "platform/windows/text_wide.h"

using platform::win::splitCommandLine;

TEST(WinCommandSplit, SplitsByTheRuntimeRules) {
    struct Case {
        const wchar_t* line;
        std::vector<std::wstring> args;
    } cases[] = {
        {L"x.exe", {L"x.exe"}},
        {L"\"C:\\Program Files\\x.exe\" a", {L"C:\\Program Files\\x.exe", L"a"}},
        // The program name takes its backslashes and quotes literally.
        {L"C:\\a\\x.exe\\ a", {L"C:\\a\\x.exe\\", L"a"}},
        {L"\"C:\\a b\"c.exe z", {L"C:\\a bc.exe", L"z"}},
        {L"x.exe  a\t\tb  ", {L"x.exe", L"a", L"b"}},
        {L"x.exe \"\" \"a b\" a\"b c\"d", {L"x.exe", L"", L"a b", L"ab cd"}},
        {L"x.exe a\\\\b a\\\\\\\"b \"a\\\\\" c", {L"x.exe", L"a\\\\b", L"a\\\"b", L"a\\", L"c"}},
        {L"x.exe \"say \\\"hi\\\"\" \"a\"\"b\"", {L"x.exe", L"say \"hi\"", L"a\"b"}},
        {L"x.exe \"open", {L"x.exe", L"open"}},
        // An escaped quote inside a text that is no path stays a quote.
        {L"x.exe \"say \\\" it\"", {L"x.exe", L"say \" it"}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitCommandLine(c.line), c.args) << c.line;
}

TEST(WinCommandSplit, KeepsWideNamesWhole) {
    const std::wstring folder = L"Z:\\tmp\\\u0414\u043e\u043a\u0443\u043c\u0435\u043d\u0442\u044b \u6587\u4ef6 \U0001F600";
    EXPECT_EQ(splitCommandLine(L"\"C:\\x.exe\" \"" + folder + L"\""), (std::vector<std::wstring>{L"C:\\x.exe", folder}));
    EXPECT_EQ(splitCommandLine(L"x.exe Caf\u00e9"), (std::vector<std::wstring>{L"x.exe", L"Caf\u00e9"}));
}

TEST(WinCommandSplit, AQuotedPathEndingInABackslashKeepsIt) {
    struct Case {
        const wchar_t* line;
        std::vector<std::wstring> args;
    } cases[] = {
        {L"x.exe \"C:\\\"", {L"x.exe", L"C:\\"}},
        {L"x.exe \"c:\\\" next", {L"x.exe", L"c:\\", L"next"}},
        {L"x.exe \"C:\\my dir\\\" \"D:\\\"", {L"x.exe", L"C:\\my dir\\", L"D:\\"}},
        {L"x.exe \"\\\\server\\share\\\"", {L"x.exe", L"\\\\server\\share\\"}},
        // Doubled before the quote, as commandLine writes it: one backslash.
        {L"x.exe \"C:\\my dir\\\\\"", {L"x.exe", L"C:\\my dir\\"}},
        // The backslash escapes a quote that does not end the argument.
        {L"x.exe \"C:\\\"x\"", {L"x.exe", L"C:\"x"}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitCommandLine(c.line), c.args) << c.line;
}

TEST(WinCommandSplit, ReadsBackWhatCommandLineWrites) {
    const std::vector<std::wstring> argv = {
        L"C:\\Program Files\\Oskeli\\x.exe", L"plain", L"", L"two words", L"say \"hi\"", L"C:\\my dir\\", L"C:\\",
        L"a\\\\b", L"a\\\"b", L"trailing\\", L"\u00e4 \u20ac", L"%PATH%", L"&|<>^", L"\\\\server\\share\\", L"\"",
    };
    auto line = platform::win::commandLine(argv);
    ASSERT_TRUE(line);
    EXPECT_EQ(splitCommandLine(*line), argv) << *line;
}

// The shell puts the folder or the drive, as it is, where the registered command has "%1".
TEST(WinCommandSplit, FolderAndDriveCommandsGiveThePathIntact) {
    const std::string exe = "C:\\Program Files\\Oskeli File Explorer\\oskeli-file-explorer.exe";
    const std::wstring command = platform::win::folderOpenCommand(platform::NativePath::fromSystem(exe));
    const size_t at = command.find(L"%1");
    ASSERT_NE(at, std::wstring::npos) << command;
    // Folders (one with a blank, one in Cyrillic), drives, a share.
    for (const wchar_t* path : {L"C:\\Users\\me\\\u0414\u043e\u043a\u0443\u043c\u0435\u043d\u0442\u044b", L"D:\\a b\\c", L"C:\\", L"e:\\",
                                L"\\\\server\\share"}) {
        const std::wstring line = std::wstring(command).replace(at, 2, path);
        EXPECT_EQ(splitCommandLine(line), (std::vector<std::wstring>{platform::win::widen(exe), path})) << line;
    }
}
