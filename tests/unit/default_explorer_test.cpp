#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/app.h"
#include "platform/default_handler.h"
#include "platform/shell.h"
#include "settings/default_explorer.h"
#include "support/call_method.h"
#include "support/gio_sandbox.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const char* kRecorder = "oskeli-test-opener.desktop";  // the sandbox's folder handler
const char* kEntry = "oskeli-file-explorer-folders.desktop";

fs::path entryFile() { return fs::path(gio_sandbox::dataHome()) / "applications" / kEntry; }
fs::path userMimeapps() { return fs::path(gio_sandbox::configHome()) / "mimeapps.list"; }

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The folder handler as a program started afresh sees it.
std::string folderHandler() {
    std::string out = runProgram({"gio", "mime", "inode/directory"});
    std::string line = out.substr(0, out.find('\n'));
    if (line.find("Default application") == std::string::npos) return "";
    return line.substr(line.rfind(": ") + 2);
}

// The value of `key` in `group` of the user's mimeapps.list, "" when absent.
std::string userChoice(const std::string& group, const std::string& key) {
    std::istringstream in(readAll(userMimeapps()));
    bool inGroup = false;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l[0] == '[') inGroup = l == "[" + group + "]";
        else if (inGroup && l.rfind(key + "=", 0) == 0) return l.substr(key.size() + 1);
    }
    return "";
}

// A stand-in for the program: a script that writes each argument it gets on a line of
// "<its path>.log". The log appears whole (renamed into place once written).
std::string fakeProgram(const TempDir& dir, const std::string& rel) {
    dir.write(rel, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$0.part\"; done\n"
                   "mv \"$0.part\" \"$0.log\"\n");
    fs::permissions(dir.path / rel, fs::perms::owner_all);
    return dir.native(rel);
}

std::string waitForLog(const std::string& program) {
    for (int i = 0; i < 1000 && !fs::exists(program + ".log"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return readAll(program + ".log");
}

struct DefaultExplorer : ::testing::Test {
    TempHome home;
    TempDir bin;
    Settings s;
    void SetUp() override {
        loadConfig(s);
        ASSERT_EQ(folderHandler(), kRecorder);
    }
    // Every test leaves the sandbox's handler in place for the tests that open folders.
    void TearDown() override { platform::resetFolderHandler(); }
    bool savedFlag() {
        Settings fresh;
        loadConfig(fresh);
        return fresh.cfg.DefaultExplorer;
    }
};

}  // namespace

TEST_F(DefaultExplorer, RegisterMakesTheProgramTheFolderHandlerAndUnregisterGivesTheSystemsBack) {
    std::string program = fakeProgram(bin, "oskeli");
    EXPECT_FALSE(isDefaultExplorer(s));

    EXPECT_EQ(setDefaultExplorer(s, platform::NativePath::fromSystem(program)), "ok");
    EXPECT_TRUE(isDefaultExplorer(s));
    EXPECT_TRUE(savedFlag());
    EXPECT_EQ(userChoice("Default Applications", "inode/directory"), kEntry);
    EXPECT_EQ(folderHandler(), kEntry);
    std::string entry = readAll(entryFile());
    EXPECT_NE(entry.find("\nExec=\"" + program + "\" %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nMimeType=inode/directory;\n"), std::string::npos);

    EXPECT_EQ(setDefaultExplorer(s, platform::NativePath::fromSystem(program)), "ok");  // again: the same entry, still "ok"
    EXPECT_EQ(readAll(entryFile()), entry);
    EXPECT_EQ(folderHandler(), kEntry);

    EXPECT_EQ(unsetDefaultExplorer(s), "ok");
    EXPECT_FALSE(isDefaultExplorer(s));
    EXPECT_FALSE(savedFlag());
    EXPECT_EQ(userChoice("Default Applications", "inode/directory"), "");
    EXPECT_FALSE(fs::exists(entryFile()));
    EXPECT_EQ(folderHandler(), kRecorder);
}

TEST_F(DefaultExplorer, OpeningAFolderStartsTheProgramWithThePathAsOneArgument) {
    TempDir folders;
    fs::create_directories(folders.path / "a folder");
    // Exec lines quote the program; characters that are special inside the quotes must reach the
    // program's path unchanged.
    for (std::string rel : {"with space/Oskeli File Explorer", "odd/a$b`c\"d\\e 'f'"}) {
        SCOPED_TRACE(rel);
        std::string program = fakeProgram(bin, rel);
        ASSERT_EQ(setDefaultExplorer(s, platform::NativePath::fromSystem(program)), "ok");
        runProgram({"gio", "open", folders.native("a folder")});
        EXPECT_EQ(waitForLog(program), folders.native("a folder") + "\n");
    }
}

TEST_F(DefaultExplorer, UnregisterWithoutRegistrationRemovesOnlyTheUsersFolderChoice) {
    std::ofstream(userMimeapps()) << "[Default Applications]\ninode/directory=" << kRecorder
                                  << "\ntext/plain=" << kRecorder << "\n";
    s.cfg.DefaultExplorer = true;  // a stale flag, as after a change made outside the program
    EXPECT_EQ(unsetDefaultExplorer(s), "ok");
    EXPECT_FALSE(isDefaultExplorer(s));
    EXPECT_FALSE(savedFlag());
    EXPECT_EQ(userChoice("Default Applications", "inode/directory"), "");
    EXPECT_EQ(userChoice("Default Applications", "text/plain"), kRecorder);
    EXPECT_EQ(folderHandler(), kRecorder);
}

TEST_F(DefaultExplorer, FailuresChangeNothing) {
    EXPECT_EQ(setDefaultExplorer(s, platform::NativePath()), "error: cannot resolve executable path");
    // GLib cannot start a program whose path holds a percent sign from a desktop entry.
    EXPECT_EQ(setDefaultExplorer(s, platform::NativePath::fromSystem(fakeProgram(bin, "100%/oskeli"))),
              "error: a desktop entry cannot start a program whose path holds a percent sign or a line break");
    // The entry cannot be written where a folder stands in its way.
    fs::create_directories(entryFile());
    std::string result = setDefaultExplorer(s, platform::NativePath::fromSystem(fakeProgram(bin, "oskeli")));
    EXPECT_EQ(result.rfind("error: ", 0), 0u) << result;
    EXPECT_GT(result.size(), 7u);
    fs::remove(entryFile());
    EXPECT_FALSE(isDefaultExplorer(s));
    EXPECT_FALSE(fs::exists(home.path / ".oskelifile_explorer_config.json"));
    EXPECT_EQ(userChoice("Default Applications", "inode/directory"), "");
    EXPECT_EQ(folderHandler(), kRecorder);
}

TEST_F(DefaultExplorer, PageMethods) {
    App app;
    loadConfig(app.settings);
    EXPECT_EQ(callMethod(app, "is_default_explorer", util::Json::array()), "false");
    EXPECT_EQ(callMethod(app, "set_default_explorer", util::Json::array()), "\"ok\"");
    EXPECT_EQ(callMethod(app, "is_default_explorer", util::Json::array()), "true");
    EXPECT_EQ(folderHandler(), kEntry);  // the running test program is the handler now
    EXPECT_NE(readAll(entryFile()).find(platform::selfExecutable()->text()), std::string::npos);
    EXPECT_EQ(callMethod(app, "unset_default_explorer", util::Json::array()), "\"ok\"");
    EXPECT_EQ(callMethod(app, "is_default_explorer", util::Json::array()), "false");
    EXPECT_THROW(callMethod(app, "set_default_explorer", util::Json::array({1})), BindError);
}
