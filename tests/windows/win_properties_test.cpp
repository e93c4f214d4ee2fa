// The properties of one item and the totals of a folder tree on Windows.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/attributes.h"
#include "platform/item_properties.h"
#include "win_temp_dir.h"

using namespace platform;

TEST(WinItemProperties, TimesSizeAndAttributes) {
    WinTempDir dir;
    dir.write("a.txt", "12345");
    dir.mkdir("sub");
    using namespace std::chrono;
    std::filesystem::last_write_time(fsPath(dir.native("a.txt")),
                                     std::filesystem::file_time_type::clock::from_sys(sys_seconds(seconds(1614834367))));
    auto p = itemProperties(dir.path("a.txt"));
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->isDir);
    EXPECT_EQ(p->size, 5);
    EXPECT_EQ(p->modified, 1614834367);
    EXPECT_TRUE(p->hasCreated);
    EXPECT_GT(p->created, 0);  // wine reports the last write here: no test of its value
    EXPECT_TRUE(p->attributes & kAttrArchive);
    EXPECT_FALSE(p->attributes & kAttrDirectory);
    auto folder = itemProperties(dir.path("sub"));
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->isDir);
    EXPECT_TRUE(folder->attributes & kAttrDirectory);
    std::filesystem::permissions(fsPath(dir.native("a.txt")), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    p = itemProperties(dir.path("a.txt"));
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->attributes & kAttrReadOnly);
    std::filesystem::permissions(fsPath(dir.native("a.txt")), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(itemProperties(dir.path("missing")).error(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(itemProperties(NativePath()).error(), std::errc::no_such_file_or_directory);
}

TEST(WinItemProperties, TreeTotalsWithProgressAndStop) {
    WinTempDir dir;
    dir.mkdir("t\\x\\y");
    dir.write("t\\a.bin", std::string(100, 'a'));
    dir.write("t\\x\\b.bin", std::string(20, 'b'));
    dir.write("t\\x\\y\\c.bin", std::string(3, 'c'));
    dir.mkdir("t\\empty");
    TreeTotals all = sumTree(dir.path("t"));
    EXPECT_EQ(all.bytes, 123);
    EXPECT_EQ(all.files, 3);
    int calls = 0;
    TreeTotals last;
    TreeTotals reported = sumTree(dir.path("t"), [&](const TreeTotals& soFar) {
        ++calls;
        EXPECT_GE(soFar.files, last.files);
        last = soFar;
        return true;
    });
    EXPECT_EQ(calls, 4);  // one per folder
    EXPECT_EQ(reported.bytes, 123);
    TreeTotals stopped = sumTree(dir.path("t"), [](const TreeTotals&) { return false; });
    EXPECT_LT(stopped.files, 3);
    EXPECT_EQ(sumTree(dir.path("missing")).files, 0);
}
