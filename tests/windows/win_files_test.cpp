// Files on Windows: status and identity, copies and renames, positioned reads and writes, atomic
// saves and temporary files, with UTF-8 names and paths past the old 260-character limit.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/atomic_file.h"
#include "platform/child_process.h"
#include "platform/copy.h"
#include "platform/file_io.h"
#include "platform/item_status.h"
#include "platform/temp_file.h"
#include "win_temp_dir.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// 2021-03-04 05:06:07 UTC, a time no test run is near.
constexpr int64_t kKnownTime = 1614834367;

void setWriteTime(const std::string& native, int64_t unixSeconds) {
    using namespace std::chrono;
    fs::last_write_time(fsPath(native), fs::file_time_type::clock::from_sys(sys_seconds(seconds(unixSeconds))));
}

bool makeLink(const std::string& link, const std::string& target, bool folder = false) {
    std::vector<std::string> argv = {platform::findProgram("cmd").valueOr({}).text(), "/c", "mklink"};
    if (folder) argv.push_back("/d");
    argv.insert(argv.end(), {link, target});
    return platform::runProgram(argv, std::chrono::seconds(60)) == 0 &&
           platform::itemExists(platform::NativePath::fromSystem(link), platform::FollowLinks::No);
}

// A folder path longer than 260 characters below the test folder, created through the "\\?\"
// form that the standard library's calls need there.
std::string longFolder(const WinTempDir& dir) {
    std::string p = dir.native(std::string(120, 'a'));
    p = joinNative(p, std::string(120, 'b'));
    p = joinNative(p, std::string(40, 'c'));
    fs::create_directories(fsPath("\\\\?\\" + p));
    return p;
}

}  // namespace

TEST(WinItemStatus, KindSizeTimeAndIdentity) {
    WinTempDir dir;
    dir.write("a.txt", "hello");
    dir.mkdir("sub");
    setWriteTime(dir.native("a.txt"), kKnownTime);
    auto file = itemStatus(dir.path("a.txt"), FollowLinks::No);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->type, ItemType::File);
    EXPECT_EQ(file->size, 5);
    EXPECT_EQ(file->mtime, kKnownTime);
    auto folder = itemStatus(dir.path("sub"), FollowLinks::Yes);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->type, ItemType::Folder);
    EXPECT_NE(folder->id, file->id);
    // The same item through ".." and through a hard link.
    auto again = itemStatus(dir.path("sub\\..\\a.txt"), FollowLinks::No);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, file->id);
    fs::create_hard_link(fsPath(dir.native("a.txt")), fsPath(dir.native("hard.txt")));
    EXPECT_EQ(itemStatus(dir.path("hard.txt"), FollowLinks::No)->id, file->id);
    auto missing = itemStatus(dir.path("nope"), FollowLinks::No);
    EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(itemStatus(dir.path("nope\\deeper"), FollowLinks::No).error(), std::errc::no_such_file_or_directory);
    EXPECT_TRUE(isFolderAt(dir.path("sub"), FollowLinks::No));
    EXPECT_FALSE(itemExists(dir.path("nope"), FollowLinks::No));
}

TEST(WinItemStatus, LinksAsThemselvesOrFollowed) {
    WinTempDir dir;
    dir.write("target.txt", "abc");
    // The standard library of mingw-w64 makes no links (ENOSYS): cmd's mklink does.
    if (!makeLink(dir.native("link.txt"), dir.native("target.txt")))
        GTEST_SKIP() << "CreateSymbolicLinkW made no link (wine: a stub that answers success)";
    EXPECT_EQ(itemStatus(dir.path("link.txt"), FollowLinks::No)->type, ItemType::Link);
    auto followed = itemStatus(dir.path("link.txt"), FollowLinks::Yes);
    ASSERT_TRUE(followed);
    EXPECT_EQ(followed->type, ItemType::File);
    EXPECT_EQ(followed->size, 3);
    auto real = realPath(dir.path("link.txt"));
    ASSERT_TRUE(real);
    EXPECT_EQ(itemStatus(*real, FollowLinks::No)->id, itemStatus(dir.path("target.txt"), FollowLinks::No)->id);
    ASSERT_TRUE(copyLink(dir.path("link.txt"), dir.path("copy.txt")));
    EXPECT_EQ(itemStatus(dir.path("copy.txt"), FollowLinks::No)->type, ItemType::Link);
    EXPECT_EQ(dir.read("copy.txt"), "abc");
    // A copy never writes through a link in the target's place.
    dir.write("other.txt", "zzz");
    EXPECT_EQ(copyFileContents(dir.path("other.txt"), dir.path("link.txt")).error(),
              std::errc::too_many_symbolic_link_levels);
    EXPECT_EQ(dir.read("target.txt"), "abc");
}

TEST(WinItemStatus, RealPathResolvesDotsAndFailsForMissingParts) {
    WinTempDir dir;
    dir.mkdir("x\\y");
    auto real = realPath(dir.path("x\\y\\..\\.\\y"));
    ASSERT_TRUE(real);
    EXPECT_EQ(itemStatus(*real, FollowLinks::No)->id, itemStatus(dir.path("x\\y"), FollowLinks::No)->id);
    EXPECT_TRUE(real->text().ends_with("\\x\\y")) << real->text();
    EXPECT_FALSE(real->text().starts_with("\\\\?\\"));
    EXPECT_FALSE(realPath(dir.path("x\\missing")));
}

TEST(WinCopy, ContentsOnlyWithProgressAndCancel) {
    WinTempDir dir;
    std::string big(3 << 20, 'x');
    for (size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>('a' + i % 26);
    dir.write("big.bin", big);
    fs::permissions(fsPath(dir.native("big.bin")), fs::perms::owner_write, fs::perm_options::remove);
    setWriteTime(dir.native("big.bin"), kKnownTime);
    dir.write("copy.bin", std::string(5 << 20, 'o'));  // longer: must be cut
    uint64_t reported = 0;
    ASSERT_TRUE(copyFileContents(dir.path("big.bin"), dir.path("copy.bin"), [&](uint64_t n) {
        reported += n;
        return true;
    }));
    EXPECT_EQ(reported, big.size());
    EXPECT_EQ(dir.read("copy.bin"), big);
    // Fresh time, writable: not the source's.
    EXPECT_NE(itemStatus(dir.path("copy.bin"), FollowLinks::No)->mtime, kKnownTime);
    EXPECT_TRUE((fs::status(fsPath(dir.native("copy.bin"))).permissions() & fs::perms::owner_write) != fs::perms::none);

    EXPECT_EQ(copyFileContents(dir.path("big.bin"), dir.path("stopped.bin"), [](uint64_t) { return false; }).error(),
              std::errc::operation_canceled);
    EXPECT_EQ(copyFileContents(dir.path("big.bin"), dir.path("big.bin")).error(), std::errc::file_exists);
    EXPECT_EQ(copyFileContents(dir.path("copy.bin"), dir.path("sub\\..\\copy.bin")).error(), std::errc::file_exists);
    EXPECT_EQ(dir.read("copy.bin"), big);
    EXPECT_FALSE(copyFileContents(dir.path("missing"), dir.path("t")));
    dir.mkdir("folder");
    EXPECT_FALSE(copyFileContents(dir.path("folder"), dir.path("t")));
    EXPECT_FALSE(dir.exists("t"));
}

TEST(WinCopy, RenamesWithAndWithoutReplacing) {
    WinTempDir dir;
    dir.write("a", "A");
    dir.write("b", "B");
    EXPECT_EQ(renameNoReplace(dir.path("a"), dir.path("b")).error(), std::errc::file_exists);
    EXPECT_EQ(dir.read("a"), "A");
    EXPECT_EQ(dir.read("b"), "B");
    ASSERT_TRUE(renameNoReplace(dir.path("a"), dir.path("c")));
    EXPECT_FALSE(dir.exists("a"));
    EXPECT_EQ(dir.read("c"), "A");
    ASSERT_TRUE(renameOver(dir.path("c"), dir.path("b")));
    EXPECT_EQ(dir.read("b"), "A");
    dir.mkdir("d1");
    dir.mkdir("d2");
    EXPECT_EQ(renameNoReplace(dir.path("d1"), dir.path("d2")).error(), std::errc::file_exists);
    ASSERT_TRUE(renameNoReplace(dir.path("d1"), dir.path("d3")));
    EXPECT_EQ(renameNoReplace(dir.path("gone"), dir.path("x")).error(), std::errc::no_such_file_or_directory);
}

TEST(WinFileIo, PositionedWritesAndReads) {
    WinTempDir dir;
    ASSERT_TRUE(createNewFile(dir.path("new.bin")));
    EXPECT_EQ(createNewFile(dir.path("new.bin")).error(), std::errc::file_exists);
    dir.mkdir("folder");
    EXPECT_EQ(createNewFile(dir.path("folder")).error(), std::errc::file_exists);

    auto f = openForWrite(dir.path("new.bin"));
    ASSERT_TRUE(f);
    ASSERT_TRUE(setFileLength(*f, 10));
    ASSERT_TRUE(writeAt(*f, "xyz", 3, 7));
    ASSERT_TRUE(writeAt(*f, "ab", 2, 0));
    f->reset();
    EXPECT_EQ(dir.read("new.bin"), std::string("ab\0\0\0\0\0xyz", 10));
    EXPECT_EQ(fileSize(dir.path("new.bin")).valueOr(-1), 10);
    EXPECT_EQ(fileSize(dir.path("folder")).error(), std::errc::invalid_argument);
    EXPECT_EQ(fileSize(dir.path("missing")).error(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(openForWrite(dir.path("missing")).error(), std::errc::no_such_file_or_directory);
    EXPECT_FALSE(openForWrite(dir.path("folder")));

    auto r = openRegularForRead(dir.path("new.bin"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->size, 10);
    char buf[8];
    EXPECT_EQ(readAt(r->handle, buf, 3, 7).valueOr(-1), 3);
    EXPECT_EQ(std::string(buf, 3), "xyz");
    EXPECT_EQ(readAt(r->handle, buf, 8, 10).valueOr(-1), 0);
    r->handle.reset();
    EXPECT_EQ(openRegularForRead(dir.path("folder")).error(), std::errc::is_a_directory);
    EXPECT_EQ(openRegularForRead(dir.path("missing")).error(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(openRegularForRead(NativePath()).error(), std::errc::no_such_file_or_directory);

    auto e = createEmpty(dir.path("new.bin"));
    ASSERT_TRUE(e);
    e->reset();
    EXPECT_EQ(fileSize(dir.path("new.bin")).valueOr(-1), 0);
    EXPECT_FALSE(createEmpty(dir.path("folder")));
}

TEST(WinFileIo, WholeFilesAndHeads) {
    WinTempDir dir;
    dir.write("t.txt", "0123456789");
    EXPECT_EQ(readWholeFile(dir.path("t.txt"), 10).valueOr("?"), "0123456789");
    EXPECT_EQ(readWholeFile(dir.path("t.txt"), 9).error(), std::errc::file_too_large);
    EXPECT_EQ(readWholeFile(dir.path("missing"), 100).error(), std::errc::no_such_file_or_directory);
    dir.write("empty", "");
    EXPECT_EQ(readWholeFile(dir.path("empty"), 100).valueOr("?"), "");
    EXPECT_EQ(readFileHead(dir.path("t.txt"), 4).valueOr("?"), "0123");
    EXPECT_EQ(readFileHead(dir.path("missing"), 4).error(), std::errc::no_such_file_or_directory);
    // Devices are no regular files.
    EXPECT_FALSE(readWholeFile(NativePath::fromSystem("NUL"), 100));
    EXPECT_FALSE(readWholeFile(NativePath::fromSystem("\\\\.\\NUL"), 100));
}

TEST(WinFileIo, Utf8NamesAndLongPaths) {
    WinTempDir dir;
    const std::string name = "\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80 \xce\xb1.txt";  // äۜ😀 α.txt
    ASSERT_TRUE(createNewFile(dir.path(name)));
    EXPECT_TRUE(fs::exists(fsPath(dir.native(name))));
    ASSERT_TRUE(writeFileAtomic(dir.path(name), "unicode"));
    EXPECT_EQ(readWholeFile(dir.path(name), 100).valueOr("?"), "unicode");

    const std::string deep = longFolder(dir);
    const NativePath file = NativePath::fromSystem(deep) / "file-past-the-limit.txt";
    ASSERT_GT(file.text().size(), 300u);
    ASSERT_TRUE(createNewFile(file));
    ASSERT_TRUE(writeFileAtomic(file, "deep"));
    EXPECT_EQ(readWholeFile(file, 100).valueOr("?"), "deep");
    EXPECT_EQ(itemStatus(file, FollowLinks::No)->size, 4);
    const NativePath moved = NativePath::fromSystem(deep) / "moved.txt";
    ASSERT_TRUE(renameNoReplace(file, moved));
    ASSERT_TRUE(copyFileContents(moved, file));
    EXPECT_EQ(fileSize(file).valueOr(-1), 4);
    // Relative parts are resolved before the long form, which takes them literally.
    EXPECT_EQ(fileSize(NativePath::fromSystem(deep) / ("..\\" + nativeNameOf(deep) + "\\moved.txt")).valueOr(-1), 4);
}

TEST(WinAtomicFile, ReplacesWholeAndCleansUp) {
    WinTempDir dir;
    const NativePath target = dir.path("state.json");
    ASSERT_TRUE(writeFileAtomic(target, "one"));
    ASSERT_TRUE(writeFileAtomic(target, "two", false));
    EXPECT_EQ(dir.read("state.json"), "two");
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(fsPath(dir.native()))) out.push_back(utf8Of(e.path().filename()));
        return out;
    };
    EXPECT_EQ(names(), std::vector<std::string>{"state.json"});
    EXPECT_EQ(writeFileAtomic(dir.path("missing\\x.json"), "x").error(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(writeFileAtomic(NativePath::fromSystem(dir.native() + "\\"), "x").error(), std::errc::invalid_argument);

    const NativePath stale = atomicTempName(target, "123"), fresh = atomicTempName(target, "456");
    dir.write(stale.name(), "left");
    dir.write(fresh.name(), "running");
    dir.write("state.json.tmp789", "legacy");
    dir.write("other.tmp1", "unrelated");
    setWriteTime(stale.text(), kKnownTime);
    setWriteTime(dir.native("state.json.tmp789"), kKnownTime);
    setWriteTime(dir.native("other.tmp1"), kKnownTime);
    EXPECT_EQ(removeStaleTempFiles(target), 2);
    EXPECT_FALSE(fs::exists(fsPath(stale.text())));
    EXPECT_TRUE(fs::exists(fsPath(fresh.text())));
    EXPECT_TRUE(dir.exists("other.tmp1"));
    EXPECT_EQ(dir.read("state.json"), "two");
}

TEST(WinTempFile, UniqueNamesAfterThePattern) {
    WinTempDir dir;
    auto a = writeTempFile(dir.path(), "thumb-*.jpg", "AB");
    auto b = writeTempFile(dir.path(), "thumb-*.jpg", "CD");
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_NE(*a, *b);
    EXPECT_TRUE(a->name().starts_with("thumb-"));
    EXPECT_TRUE(a->text().ends_with(".jpg"));
    EXPECT_EQ(a->parent(), dir.path());
    EXPECT_EQ(readWholeFile(*a, 10).valueOr("?"), "AB");
    EXPECT_EQ(writeTempFile(dir.path(), "no-star", "x").error(), std::errc::invalid_argument);
    EXPECT_FALSE(writeTempFile(dir.path("missing"), "x*", "x"));
}
