/*
 * Builds a temporary folder with a desktop entry whose program is a shell script, and points the
 * XDG variables at it. When something is opened through the default applications, the script
 * appends its arguments to a log, which the tests read back with opened() and empty with
 * clearOpened(). The paths are valid only between SetUp and TearDown of the registered
 * environment.
 */
#include "support/gio_sandbox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Empty until SetUp has run, so the functions below must not be used from static initialisers.
fs::path root;

class Sandbox : public ::testing::Environment {
public:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "oskeli-xdg-XXXXXX").string();
        root = mkdtemp(tmpl.data());
        fs::create_directories(root / "applications");
        fs::path script = root / "record-open";
        // The stream is a temporary that closes at the end of the statement, so the script is
        // complete before it can be run.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"" << (root / "opened.log").string()
                              << "\"; done\n";
        fs::permissions(script, fs::perms::owner_all);
        std::ofstream(root / "applications" / "oskeli-test-opener.desktop")
            << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << script.string() << " %u\n"
            << "MimeType=text/plain;inode/directory;x-scheme-handler/trash;x-scheme-handler/http;x-scheme-handler/https;\n";
        std::ofstream(root / "applications" / "mimeapps.list")
            << "[Default Applications]\ntext/plain=oskeli-test-opener.desktop\n"
            << "inode/directory=oskeli-test-opener.desktop\nx-scheme-handler/trash=oskeli-test-opener.desktop\n"
            << "x-scheme-handler/http=oskeli-test-opener.desktop\nx-scheme-handler/https=oskeli-test-opener.desktop\n";
        fs::create_directories(root / "config");
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// Registered during static initialisation, so SetUp runs before the first test; googletest owns
// and deletes the object.
[[maybe_unused]] auto* const registered = ::testing::AddGlobalTestEnvironment(new Sandbox);

}  // namespace

namespace gio_sandbox {

std::string dataHome() { return root.string(); }
std::string configHome() { return (root / "config").string(); }
std::string homeTrash() { return (root / "Trash").string(); }

// Reads the whole log afresh on each round and at least once, even with a zero limit. At the time
// limit it returns what is there, possibly fewer than asked.
std::vector<std::string> opened(size_t atLeast, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::string> lines;
    for (;;) {
        lines.clear();
        std::ifstream in(root / "opened.log");
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        if (lines.size() >= atLeast || std::chrono::steady_clock::now() > until) return lines;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void clearOpened() {
    std::error_code ec;
    fs::remove(root / "opened.log", ec);
}

}  // namespace gio_sandbox
