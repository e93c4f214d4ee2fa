// Work on a large selection reads the system's mount table once, not once or more per item: it
// maps every path to its drive, and reading the table for each turned a paste of 20,000 files
// into seconds of parsing.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <string>
#include <vector>

#include "fs/delete.h"
#include "fs/paste.h"
#include "platform/path_mapping.h"
#include "platform/paths.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kItems = 300;

std::vector<std::string> makeFiles(TempDir& t, const std::string& folder) {
    std::vector<std::string> paths;
    for (int i = 0; i < kItems; ++i) {
        const std::string rel = folder + "/f" + std::to_string(i) + ".txt";
        t.write(rel, "x");
        paths.push_back(platform::toWindows((t.path / rel).string()));
    }
    return paths;
}

// Another process that mounts something meanwhile (a test's loop volume) makes the table be read
// again: a few reads are allowed, one per item is not.
constexpr uint64_t kAllowedReads = 10;

}  // namespace

TEST(LargeSelection, PasteCutAndDeleteReadTheMountTableOnce) {
    TempDir t;
    fs::create_directories(t.path / "copy");
    fs::create_directories(t.path / "cut");
    const std::vector<std::string> files = makeFiles(t, "src");
    const std::string copyTo = platform::toWindows((t.path / "copy").string());
    const std::string cutTo = platform::toWindows((t.path / "cut").string());
    platform::drives();  // the first read

    uint64_t before = platform::mountTableReads();
    EXPECT_EQ(pasteFiles(files, PasteOperation::Copy, copyTo, nullptr), kItems);
    EXPECT_LE(platform::mountTableReads() - before, kAllowedReads);

    before = platform::mountTableReads();
    EXPECT_EQ(pasteFiles(files, PasteOperation::Cut, cutTo, nullptr), kItems);
    EXPECT_LE(platform::mountTableReads() - before, kAllowedReads);

    std::vector<std::string> copies;
    for (const auto& e : fs::directory_iterator(t.path / "copy")) copies.push_back(platform::toWindows(e.path().string()));
    before = platform::mountTableReads();
    EXPECT_EQ(deletePaths(copies, true, util::Emitter{[](std::string) {}}, [](const std::string&) {}, nullptr), kItems);
    EXPECT_LE(platform::mountTableReads() - before, kAllowedReads);
    EXPECT_TRUE(fs::is_empty(t.path / "copy"));
}

// In a mount namespace of its own (a child process, as root), a volume mounted after the table
// was read shows up as a new drive at the next conversion, and asking again reads nothing more.
TEST(LargeSelection, AMountMadeAfterTheTableWasReadIsSeen) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    char folder[] = "/mnt/oskeli-drive-XXXXXX";
    if (!::mkdtemp(folder)) GTEST_SKIP() << "no folder can be made in /mnt";
    const pid_t child = ::fork();
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(10);
        const size_t drivesBefore = platform::drives().size();
        const uint64_t reads = platform::mountTableReads();
        platform::drives();
        if (platform::mountTableReads() != reads) _exit(11);  // read again with nothing changed
        if (::mount("tmpfs", folder, "tmpfs", 0, "size=1m") != 0) _exit(12);
        const auto after = platform::drives();
        const bool seen = after.size() == drivesBefore + 1 && after.back().nativeRoot.text() == folder;
        _exit(seen ? 0 : 13);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::rmdir(folder);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 10) GTEST_SKIP() << "no mount namespace can be made here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "11: read twice unchanged, 12: tmpfs refused, 13: the new volume was not seen";
}
