// Folder listings on Windows: every entry with its attributes from one enumeration, folder
// entries for tree work, and the changes of a watched folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <thread>

#include "platform/attributes.h"
#include "platform/folder_monitor.h"
#include "platform/folder_scan.h"
#include "win_temp_dir.h"

using namespace platform;

TEST(WinFolderScan, EntriesWithTheirAttributes) {
    WinTempDir dir;
    dir.write("a.txt", "12345");
    dir.write(".hidden", "");
    dir.mkdir("sub");
    dir.write("\xc3\xa4\xe2\x82\xac.txt", "u");
    std::filesystem::permissions(fsPath(dir.native("a.txt")), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    auto items = scanFolder(dir.path());
    ASSERT_TRUE(items);
    std::map<std::string, FileInfo> byName;
    for (const auto& i : *items) byName[i.name] = i.info;
    ASSERT_EQ(byName.size(), 4u);
    EXPECT_EQ(byName["a.txt"].size, 5);
    EXPECT_FALSE(byName["a.txt"].isDir);
    EXPECT_TRUE(byName["a.txt"].attributes & kAttrReadOnly);
    EXPECT_TRUE(byName["sub"].isDir);
    EXPECT_TRUE(byName["sub"].attributes & kAttrDirectory);
    EXPECT_EQ(byName["sub"].size, 0);
    EXPECT_EQ(byName["\xc3\xa4\xe2\x82\xac.txt"].size, 1);
    auto info = fileInfo(dir.path("a.txt"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->size, 5);
    EXPECT_EQ(info->mtime, byName["a.txt"].mtime);
    EXPECT_EQ(info->attributes, byName["a.txt"].attributes);
    EXPECT_EQ(fileInfo(dir.path("missing")).error(), std::errc::no_such_file_or_directory);
    std::filesystem::permissions(fsPath(dir.native("a.txt")), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);

    auto some = scanFolderFor(dir.path(), [](std::string_view n) { return n == "sub"; });
    ASSERT_TRUE(some);
    EXPECT_EQ(some->size(), 4u);
    EXPECT_EQ(scanFolder(dir.path("missing")).error(), std::errc::no_such_file_or_directory);
    EXPECT_FALSE(scanFolder(dir.path("a.txt")));

    auto entries = folderEntries(dir.path());
    ASSERT_TRUE(entries);
    std::map<std::string, ItemType> types;
    for (const auto& e : *entries) types[e.name] = e.type;
    EXPECT_EQ(types["sub"], ItemType::Folder);
    EXPECT_EQ(types["a.txt"], ItemType::File);
    EXPECT_EQ(types.size(), 4u);
    EXPECT_FALSE(folderEntries(dir.path("missing")));
}

TEST(WinFolderScan, LongFolderPaths) {
    WinTempDir dir;
    std::string deep = joinNative(joinNative(dir.native(std::string(150, 'x')), std::string(150, 'y')), "z");
    std::filesystem::create_directories(fsPath("\\\\?\\" + deep));
    std::ofstream(fsPath("\\\\?\\" + joinNative(deep, "f.txt"))) << "abc";
    auto items = scanFolder(NativePath::fromSystem(deep));
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ((*items)[0].name, "f.txt");
    EXPECT_EQ((*items)[0].info.size, 3);
}

TEST(WinFolderMonitor, ReportsChangesOfTheWatchedFolderOnly) {
    WinTempDir dir;
    dir.mkdir("watched");
    dir.mkdir("other");
    auto m = openFolderMonitor();
    ASSERT_TRUE(m);
    ASSERT_TRUE(watchNativeFolder(*m, dir.path("watched")));
    EXPECT_EQ(waitForFolderChange(*m, 0), MonitorWait::timedOut);
    dir.write("other\\x.txt", "x");
    EXPECT_EQ(waitForFolderChange(*m, 100), MonitorWait::timedOut);
    dir.write("watched\\a.txt", "a");
    EXPECT_EQ(waitForFolderChange(*m, -1), MonitorWait::changed);
    // A new watch: changes of the folder watched before no longer count.
    ASSERT_TRUE(watchNativeFolder(*m, dir.path("other")));
    std::filesystem::rename(fsPath(dir.native("other\\x.txt")), fsPath(dir.native("other\\y.txt")));
    EXPECT_EQ(waitForFolderChange(*m, -1), MonitorWait::changed);
    EXPECT_FALSE(watchNativeFolder(*m, dir.path("missing")));
    EXPECT_TRUE(watchNativeFolder(*m, NativePath()));
}

TEST(WinFolderMonitor, CloseEndsAWaitOnAnotherThread) {
    WinTempDir dir;
    auto m = openFolderMonitor();
    ASSERT_TRUE(m);
    ASSERT_TRUE(watchNativeFolder(*m, dir.path()));
    MonitorWait seen = MonitorWait::timedOut;
    std::thread waiter([&] { seen = waitForFolderChange(*m, -1); });
    closeFolderMonitor(*m);
    waiter.join();
    EXPECT_EQ(seen, MonitorWait::closed);
    EXPECT_EQ(waitForFolderChange(*m, 0), MonitorWait::closed);
}
