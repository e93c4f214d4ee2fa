#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/folder_scan.h"
#include "platform/native_path.h"
#include "support/temp_dir.h"

using namespace platform;

// A folder large enough to be described by several threads: every entry keeps its own
// description and its place in the file system's order.
TEST(FolderScan, LargeFolderKeepsEveryEntryInOrder) {
    TempDir d;
    constexpr int kCount = 20000;
    for (int i = 0; i < kCount; ++i) {
        const std::string name = "e" + std::to_string(i);
        if (i % 50 == 0) {
            std::filesystem::create_directory(d.path / name);
        } else {
            std::ofstream(d.path / name, std::ios::binary);
            std::filesystem::resize_file(d.path / name, i % 13);
        }
    }
    auto scanned = scanFolder(d.at());
    ASSERT_TRUE(scanned);
    const std::vector<FolderItem>& items = *scanned;
    auto order = folderEntries(d.at());
    ASSERT_TRUE(order);
    ASSERT_EQ(items.size(), static_cast<size_t>(kCount));
    ASSERT_EQ(order->size(), items.size());
    for (size_t k = 0; k < items.size(); ++k) {
        const FolderItem& it = items[k];
        ASSERT_EQ(it.name, (*order)[k].name) << k;
        const int i = std::stoi(it.name.substr(1));
        EXPECT_EQ(it.info.isDir, i % 50 == 0) << it.name;
        if (i % 50) {
            EXPECT_EQ(it.info.size, i % 13) << it.name;
        }
        EXPECT_NE(it.info.mtime, 0) << it.name;
    }
}
