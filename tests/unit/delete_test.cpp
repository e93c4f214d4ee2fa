#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "fs/delete.h"
#include "platform/paths.h"
#include "platform/trash.h"
#include "support/gio_sandbox.h"
#include "support/loop_volume.h"
#include "support/path_lists.h"
#include "support/recorder.h"
#include "support/temp_dir.h"
#include "util/json.h"

namespace fs = std::filesystem;

namespace {

struct DeleteRun {
    std::vector<std::string> relisted, forgotten;
    SignalRecorder rec;
    int64_t operator()(const std::vector<std::string>& paths, bool permanent) {
        return deletePaths(
            paths, permanent, rec.emitter, [this](const std::string& f) { relisted.push_back(f); },
            [this](const std::string& p) { forgotten.push_back(p); });
    }
};

bool inTrash(const fs::path& trash, const std::string& name) {
    return fs::exists(trash / "files" / name) && fs::exists(trash / "info" / (name + ".trashinfo"));
}

// Where the trash keeps the item deleted from `original`, empty when no trash holds it. Found by
// its info, since the trash is shared: another test may have put an item of that name there.
fs::path trashedFrom(const fs::path& original) {
    for (const auto& item : platform::listTrashItems())
        if (item.originalPath.text() == original.string()) return item.id.text();
    return {};
}

// A folder on another volume (the machine's /dev/shm), or empty when there is none.
fs::path otherVolumeFolder(const fs::path& here) {
    struct stat a, b;
    if (::stat("/dev/shm", &a) != 0 || ::stat(here.c_str(), &b) != 0 || a.st_dev == b.st_dev) return {};
    std::string tmpl = "/dev/shm/oskeli-test-XXXXXX";
    return mkdtemp(tmpl.data());
}

}  // namespace

// Lists that do not decode are answered before the delete (path_list_args_test.cpp).
TEST(Delete, EmptyListAnswersZeroAndShowsNothing) {
    DeleteRun run;
    EXPECT_EQ(run({}, true), 0);
    EXPECT_EQ(run({}, false), 0);
    EXPECT_TRUE(run.relisted.empty());
}

TEST(Delete, RecyclesToHomeTrash) {
    TempDir t;
    t.write("d/a.txt", "a");
    t.write("d/b.txt", "b");
    t.write("d/sub/c.txt", "c");
    DeleteRun run;
    auto paths = winList({t.path / "d/a.txt", t.path / "d/b.txt", t.path / "d/sub"});
    EXPECT_EQ(run(paths, false), 3);
    const std::string home = gio_sandbox::homeTrash();
    for (const char* rel : {"d/a.txt", "d/b.txt", "d/sub"}) {
        SCOPED_TRACE(rel);
        EXPECT_TRUE(trashedFrom(t.path / rel).string().starts_with(home));
    }
    EXPECT_TRUE(fs::exists(trashedFrom(t.path / "d/sub") / "c.txt"));
    EXPECT_FALSE(t.exists("d/a.txt"));
    EXPECT_EQ(run.relisted, std::vector<std::string>{win(t.path / "d")});
    EXPECT_EQ(run.forgotten.size(), 3u);
}

TEST(Delete, RefusedItemIsRetriedAloneAndOthersCount) {
    TempDir t;
    // Refused: a path that does not exist, and (where the machine has it) a file on a system mount
    // such as /dev/shm, which has no trash.
    fs::path refused = t.path / "missing.txt";
    fs::path shm = otherVolumeFolder(t.path);
    if (!shm.empty()) {
        refused = shm / "kept.txt";
        std::ofstream(refused) << "kept";
    }
    t.write("one.txt", "1");
    t.write("three.txt", "3");
    DeleteRun run;
    EXPECT_EQ(run(winList({t.path / "one.txt", refused, t.path / "three.txt"}), false), 2);
    EXPECT_FALSE(t.exists("one.txt"));
    EXPECT_FALSE(t.exists("three.txt"));
    if (!shm.empty()) {
        EXPECT_TRUE(fs::exists(refused));
    }
    EXPECT_EQ(run.forgotten.size(), 3u);  // every path of the request, the failed one included
    if (!shm.empty()) fs::remove_all(shm);
}

TEST(Delete, NothingDeletedForgetsNothingButShowsFolder) {
    TempDir t;
    DeleteRun run;
    EXPECT_EQ(run(winList({t.path / "missing.txt"}), false), 0);
    EXPECT_TRUE(run.forgotten.empty());
    EXPECT_EQ(run.relisted, std::vector<std::string>{win(t.path)});
}

TEST(Delete, ItemOnAnotherVolumeGoesToThatVolumesTrash) {
    LoopVolume vol;
    if (!vol.ok) GTEST_SKIP() << "cannot mount a second volume here";
    std::ofstream(vol.mountPoint / "far.txt") << "far";
    DeleteRun run;
    EXPECT_EQ(run(winList({vol.mountPoint / "far.txt"}), false), 1);
    fs::path volumeTrash = vol.mountPoint / (".Trash-" + std::to_string(::getuid()));
    EXPECT_TRUE(inTrash(volumeTrash, "far.txt"));
    EXPECT_FALSE(inTrash(gio_sandbox::homeTrash(), "far.txt"));
}

TEST(Delete, PermanentRemovesTreesAndCountsMissingPaths) {
    TempDir t;
    t.write("tree/a/b/c.txt", "c");
    t.write("tree/d.txt", "d");
    t.write("single.txt", "s");
    DeleteRun run;
    EXPECT_EQ(run(winList({t.path / "tree", t.path / "missing", t.path / "single.txt"}), true), 3);
    EXPECT_FALSE(t.exists("tree"));
    EXPECT_FALSE(t.exists("single.txt"));
    EXPECT_FALSE(inTrash(gio_sandbox::homeTrash(), "single.txt"));
}

TEST(Delete, LinkToAFolderGoesAloneAndItsTargetStays) {
    for (bool permanent : {true, false}) {
        SCOPED_TRACE(permanent ? "permanent" : "to the trash");
        TempDir t;
        t.write("target/keep.txt", "keep");
        t.write("target/sub/deep.txt", "deep");
        const std::string name = permanent ? "gone-link" : "trashed-link";
        fs::create_directories(t.path / "in");
        fs::create_directory_symlink(t.path / "target", t.path / "in" / name);
        DeleteRun run;
        // Given with a trailing separator, which must not lead through the link either.
        EXPECT_EQ(run({win(t.path / "in" / name) + "\\"}, permanent), 1);
        EXPECT_FALSE(fs::exists(fs::symlink_status(t.path / "in" / name)));
        EXPECT_EQ(t.read("target/keep.txt"), "keep");
        EXPECT_EQ(t.read("target/sub/deep.txt"), "deep");
        if (!permanent) {
            fs::path trashed = fs::path(gio_sandbox::homeTrash()) / "files" / name;
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(trashed)));
            fs::remove(trashed);
        }
    }
}

TEST(Delete, EmptyingClearsEveryTrashOfTheUser) {
    TempDir t;
    t.write("x.txt", "x");
    LoopVolume vol;
    std::vector<fs::path> victims{t.path / "x.txt"};
    if (vol.ok) {
        std::ofstream(vol.mountPoint / "y.txt") << "y";
        victims.push_back(vol.mountPoint / "y.txt");
    }
    DeleteRun run;
    ASSERT_EQ(run(winList(victims), false), static_cast<int64_t>(victims.size()));
    EXPECT_TRUE(emptyRecycleBin());
    std::vector<fs::path> trashes{gio_sandbox::homeTrash()};
    if (vol.ok) trashes.push_back(vol.mountPoint / (".Trash-" + std::to_string(::getuid())));
    for (const auto& trash : trashes) {
        SCOPED_TRACE(trash.string());
        EXPECT_TRUE(fs::is_empty(trash / "files"));
        EXPECT_TRUE(fs::is_empty(trash / "info"));
    }
    EXPECT_TRUE(emptyRecycleBin());  // an empty trash counts as emptied
}
