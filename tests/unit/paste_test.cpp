#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

#include "fs/paste.h"
#include "platform/file_handle.h"
#include "platform/paths.h"
#include "util/json.h"
#include "support/temp_dir.h"
#include "support/self_paste_cases.h"
#include "support/tree_snapshot.h"

namespace fs = std::filesystem;

namespace {

std::string win(const fs::path& p) { return platform::toWindows(p.string()); }

std::vector<std::string> winList(std::initializer_list<fs::path> paths) {
    std::vector<std::string> list;
    for (const auto& p : paths) list.push_back(win(p));
    return list;
}

struct PasteRun {
    int clears = 0;
    int64_t operator()(const std::vector<std::string>& sources, PasteOperation op, const fs::path& dest) {
        return pasteFiles(sources, op, win(dest), [this] { ++clears; });
    }
};

// A second volume for moves that cannot be renames, when the machine has one.
bool otherVolume(const fs::path& a, const fs::path& b) {
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev != sb.st_dev;
}

// A socket file: an entry no copy can read (also for root), which a tree snapshot passes over.
bool makeSocket(const fs::path& p) {
    const platform::FileHandle fd(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (!fd || p.string().size() >= sizeof addr.sun_path) return false;
    p.string().copy(addr.sun_path, sizeof addr.sun_path - 1);
    bool ok = ::bind(fd.fd(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    return ok;
}

}  // namespace

TEST(Paste, CopiesWhatExistsAndCountsIt) {
    TempDir t;
    t.write("src/a.txt", "alpha");
    t.write("src/tree/sub/b.txt", "beta");
    fs::create_directories(t.path / "src/tree/empty/deeper");
    fs::create_directories(t.path / "dst");
    PasteRun run;
    EXPECT_EQ(run(winList({t.path / "src/a.txt", t.path / "src/gone.txt", t.path / "src/tree"}), PasteOperation::Copy,
                  t.path / "dst"),
              2);
    EXPECT_EQ(t.read("dst/a.txt"), "alpha");
    EXPECT_EQ(t.read("dst/tree/sub/b.txt"), "beta");
    EXPECT_TRUE(fs::is_directory(t.path / "dst/tree/empty/deeper"));
    EXPECT_EQ(t.read("src/a.txt"), "alpha");
    EXPECT_EQ(run.clears, 0);
}

TEST(Paste, CopyOfReadOnlyFileIsWritableAndNew) {
    TempDir t;
    t.write("src/ro.txt", "x");
    fs::permissions(t.path / "src/ro.txt", fs::perms::owner_read);
    fs::last_write_time(t.path / "src/ro.txt", fs::file_time_type::clock::now() - std::chrono::hours(48));
    fs::create_directories(t.path / "dst");
    PasteRun run;
    EXPECT_EQ(run(winList({t.path / "src/ro.txt"}), PasteOperation::Copy, t.path / "dst"), 1);
    auto perms = fs::status(t.path / "dst/ro.txt").permissions();
    EXPECT_NE(perms & fs::perms::owner_write, fs::perms::none);
    EXPECT_LT(fs::file_time_type::clock::now() - fs::last_write_time(t.path / "dst/ro.txt"), std::chrono::minutes(5));
}

TEST(Paste, CopiesLargeContentsExactly) {
    TempDir t;
    std::string big(5 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
    t.write("src/big.bin", big);
    fs::create_directories(t.path / "dst");
    PasteRun run;
    EXPECT_EQ(run(winList({t.path / "src/big.bin"}), PasteOperation::Copy, t.path / "dst"), 1);
    EXPECT_EQ(t.read("dst/big.bin"), big);
}

TEST(Paste, CutWithinVolumeRenamesInPlace) {
    TempDir t;
    t.write("src/a.txt", "alpha");
    fs::create_directories(t.path / "dst");
    struct stat before;
    ::stat((t.path / "src/a.txt").c_str(), &before);
    PasteRun run;
    EXPECT_EQ(run(winList({t.path / "src/a.txt"}), PasteOperation::Cut, t.path / "dst"), 1);
    struct stat after;
    ASSERT_EQ(::stat((t.path / "dst/a.txt").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_FALSE(t.exists("src/a.txt"));
    EXPECT_EQ(run.clears, 1);
}

TEST(Paste, CutAcrossVolumesCopiesThenDeletesSource) {
    TempDir t;
    fs::path shm = "/dev/shm";
    if (!otherVolume(shm, t.path)) GTEST_SKIP() << "no second volume";
    std::string tmpl = (shm / "oskeli-test-XXXXXX").string();
    fs::path other = mkdtemp(tmpl.data());
    std::ofstream(other / "moved.txt") << "contents";
    fs::create_directories(other / "folder/inner");
    std::ofstream(other / "folder/inner/f.txt") << "deep";
    fs::create_directories(t.path / "dst");
    PasteRun run;
    EXPECT_EQ(run(winList({other / "moved.txt", other / "folder"}), PasteOperation::Cut, t.path / "dst"), 2);
    EXPECT_EQ(t.read("dst/moved.txt"), "contents");
    EXPECT_EQ(t.read("dst/folder/inner/f.txt"), "deep");
    EXPECT_FALSE(fs::exists(other / "moved.txt"));
    EXPECT_FALSE(fs::exists(other / "folder"));
    fs::remove_all(other);
}

TEST(Paste, CutWhoseCopyBreaksOffLeavesSourceUntouched) {
    TempDir t;
    t.write("src/X/a.txt", "a");
    ASSERT_TRUE(makeSocket(t.path / "src/X/b-socket"));  // only regular files are copied
    t.write("src/X/c.txt", "c");
    t.write("dst/X/existing.txt", "keeps the rename from succeeding");
    auto before = snapshotTree(t.path / "src");
    PasteRun run;
    EXPECT_EQ(run(winList({t.path / "src/X"}), PasteOperation::Cut, t.path / "dst"), 0);
    EXPECT_EQ(snapshotTree(t.path / "src"), before);
    EXPECT_EQ(t.read("dst/X/a.txt"), "a");  // the part copied before the break stays
    EXPECT_FALSE(t.exists("dst/X/c.txt"));
    EXPECT_EQ(run.clears, 1);
}

TEST(Paste, FolderMergesIntoExistingFolder) {
    TempDir t;
    t.write("src/X/same.txt", "new");
    t.write("src/X/added.txt", "added");
    t.write("dst/X/same.txt", "old contents");
    t.write("dst/X/kept.txt", "kept");
    PasteRun run;
    EXPECT_EQ(run(winList({t.path / "src/X"}), PasteOperation::Copy, t.path / "dst"), 1);
    EXPECT_EQ(t.read("dst/X/same.txt"), "new");
    EXPECT_EQ(t.read("dst/X/added.txt"), "added");
    EXPECT_EQ(t.read("dst/X/kept.txt"), "kept");
}

// Pastes that would write into their own source fail and leave the source exactly as it was.
// (Pastes into the folder the source is in make a copy beside it: see CopyBesideItself.)
TEST(Paste, NeverWritesIntoItsOwnSource) {
    expectNoPasteIntoItsOwnSource([](const fs::path& source, PasteOperation op, const fs::path& dest) {
        PasteRun run;
        return run(winList({source}), op, dest);
    });
}

TEST(Paste, LinkInDestinationIsNotWrittenThrough) {
    TempDir t;
    t.write("src/X/a.txt", "new");
    t.write("victim.txt", "must stay");
    fs::create_directories(t.path / "dst/X");
    fs::create_symlink(t.path / "victim.txt", t.path / "dst/X/a.txt");
    PasteRun run;
    EXPECT_EQ(run(winList({t.path / "src/X"}), PasteOperation::Copy, t.path / "dst"), 0);
    EXPECT_EQ(t.read("victim.txt"), "must stay");
}

TEST(Paste, CutOfAnEmptyListStillEmptiesClipboard) {
    TempDir t;
    PasteRun run;
    EXPECT_EQ(run({}, PasteOperation::Cut, t.path), 0);
    EXPECT_EQ(run.clears, 1);
}

// A source ending in ".." names the folder above it, pasted under that folder's own name: never
// under the name "..", which would put the copy beside the destination instead of inside it.
TEST(Paste, SourceEndingInDotDotIsTheFolderItNames) {
    TempDir t;
    t.write("src/tree/a.txt", "alpha");
    fs::create_directories(t.path / "dst");
    PasteRun run;
    const std::string up = win(t.path / "src/tree") + "\\..";
    EXPECT_EQ(run({up}, PasteOperation::Copy, t.path / "dst"), 1);
    EXPECT_EQ(t.read("dst/src/tree/a.txt"), "alpha");
    EXPECT_FALSE(fs::exists(t.path / "tree"));
    EXPECT_EQ(run({"C:\\.."}, PasteOperation::Copy, t.path / "dst"), 0);
}
