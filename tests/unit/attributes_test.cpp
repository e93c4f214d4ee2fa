#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/attributes.h"
#include "platform/folder_scan.h"
#include "support/temp_dir.h"

using namespace platform;

TEST(Attributes, LinuxStandIns) {
    TempDir d;
    d.write(".dotfile", "x");
    d.write("plain", "abc");
    d.write("locked", "x");
    chmod(d.native("locked").c_str(), 0444);
    std::filesystem::create_directory(d.path / "folder");
    std::filesystem::create_symlink("plain", d.path / "link");
    std::filesystem::create_directory_symlink("folder", d.path / "folderlink");
    std::filesystem::create_symlink("missing", d.path / "dangling");
    struct Case {
        const char* name;
        uint32_t attributes;
        bool isDir;
    } cases[] = {
        {".dotfile", kAttrHidden | kAttrArchive, false},
        {"plain", kAttrArchive, false},
        {"locked", kAttrReadOnly | kAttrArchive, false},
        {"folder", kAttrDirectory, true},
        // The link itself: neither a regular file nor a folder, a reparse point as on Windows.
        {"link", kAttrReparsePoint, false},
        // A link to a folder: a Windows directory link (directory and reparse point, no length).
        {"folderlink", kAttrDirectory | kAttrReparsePoint, true},
        {"dangling", kAttrReparsePoint, false},
    };
    auto scanned = scanFolder(d.at());
    ASSERT_TRUE(scanned);
    const std::vector<FolderItem>& items = *scanned;
    ASSERT_EQ(items.size(), std::size(cases));
    for (const auto& c : cases) {
        auto found = fileInfo(d.at(c.name));
        ASSERT_TRUE(found) << c.name;
        const FileInfo& info = *found;
        EXPECT_EQ(info.attributes, c.attributes) << c.name;
        EXPECT_EQ(info.isDir, c.isDir) << c.name;
        auto it = std::find_if(items.begin(), items.end(), [&](const FolderItem& i) { return i.name == c.name; });
        ASSERT_NE(it, items.end()) << c.name;
        EXPECT_EQ(it->info.attributes, info.attributes) << c.name;
        EXPECT_EQ(it->info.size, info.size) << c.name;
        EXPECT_EQ(it->info.mtime, info.mtime) << c.name;
    }
    auto linkInfo = fileInfo(d.at("folderlink"));
    ASSERT_TRUE(linkInfo);
    EXPECT_EQ(linkInfo->size, 0);
    linkInfo = fileInfo(d.at("folderlink"), FollowLinks::Yes);
    ASSERT_TRUE(linkInfo);
    EXPECT_EQ(linkInfo->attributes, kAttrDirectory);
    auto followed = fileInfo(d.at("link"), FollowLinks::Yes);
    ASSERT_TRUE(followed);
    EXPECT_EQ(followed->attributes, kAttrArchive);
    EXPECT_EQ(followed->size, 3);
    auto none = fileInfo(d.at("missing"));
    EXPECT_FALSE(none);
    EXPECT_EQ(none.error(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(scanFolder(d.at("plain")).error(), std::errc::not_a_directory);
    EXPECT_EQ(scanFolder(d.at("missing")).error(), std::errc::no_such_file_or_directory);
}
