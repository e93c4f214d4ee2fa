// Folders on a network share, reached by "\\server\share\..." paths: listed, described and
// measured, with the share's root as the top of the path. Under wine a share is a folder of the
// prefix's dosdevices\unc; on Windows the administrative share of the temporary folder's drive.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <map>

#include "fs/locations.h"
#include "fs/path_parts.h"
#include "platform/env.h"
#include "platform/folder_scan.h"
#include "platform/item_status.h"
#include "platform/random.h"
#include "platform/volume_space.h"
#include "win_temp_dir.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// A share holding a fresh folder: its page path, and the local folder it shows. Removed after.
struct TestShare {
    std::string page;   // "\\server\share\folder"
    std::string local;  // the same folder by its drive path
    std::string cleanup;

    TestShare() {
        const std::string name = "oskeli-share-" + randomHex(6);
        if (std::string prefix = env("WINEPREFIX"); !prefix.empty()) {
            // Wine reaches \\server\share through <prefix>\dosdevices\unc\server\share.
            cleanup = "Z:" + prefix + "\\dosdevices\\unc\\oskeli-server\\" + name;
            std::replace(cleanup.begin(), cleanup.end(), '/', '\\');
            local = joinNative(cleanup, "folder");
            page = "\\\\oskeli-server\\" + name + "\\folder";
        } else {
            const std::string temp = tempDir().text();
            cleanup = local = joinNative(temp, name);
            page = "\\\\localhost\\" + temp.substr(0, 1) + "$" + local.substr(2);
        }
        std::error_code ec;
        fs::create_directories(fsPath(local), ec);
    }
    ~TestShare() {
        std::error_code ec;
        fs::remove_all(fsPath(cleanup), ec);
    }
};

}  // namespace

TEST(WinNetworkPaths, AShareIsListedDescribedAndMeasured) {
    TestShare share;
    std::ofstream(fsPath(joinNative(share.local, "report.txt"))) << "12345";
    fs::create_directories(fsPath(joinNative(share.local, "sub")));
    auto native = toNativePath(share.page);
    ASSERT_TRUE(native);
    EXPECT_EQ(native->text(), share.page);
    auto folder = itemStatus(*native, FollowLinks::Yes);
    if (!folder) GTEST_SKIP() << share.page << " cannot be reached here: " << folder.error().message();
    EXPECT_EQ(folder->type, ItemType::Folder);

    auto items = scanFolder(*native);
    ASSERT_TRUE(items);
    std::map<std::string, FileInfo> byName;
    for (const auto& i : *items) byName[i.name] = i.info;
    ASSERT_EQ(byName.size(), 2u);
    EXPECT_EQ(byName["report.txt"].size, 5);
    EXPECT_TRUE(byName["sub"].isDir);
    auto file = itemStatus(*native / "report.txt", FollowLinks::No);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size, 5);

    // The share's root is the top: its volume is measured there, and no parent lies above it.
    const std::string root = share.page.substr(0, share.page.rfind('\\'));
    EXPECT_EQ(parentFolder(share.page), root);
    EXPECT_EQ(parentFolder(root), root);
    EXPECT_EQ(volumeRoot(share.page + "\\report.txt"), root + "\\");
    auto space = volumeSpace(*native / "report.txt");
    ASSERT_TRUE(space) << space.error().message();
    EXPECT_GT(space->total, 0u);
    EXPECT_LE(space->free, space->total);
    driveInfo shown = getDriveInfo(share.page);
    EXPECT_EQ(shown.Total, space->total);

    // Past the old 260-character limit the system is given the "\\?\UNC\server\share\..." form.
    const std::string deep = std::string(120, 'd') + "\\" + std::string(120, 'e') + "\\" + std::string(40, 'f');
    fs::create_directories(fsPath("\\\\?\\" + joinNative(share.local, deep)));
    std::ofstream(fsPath("\\\\?\\" + joinNative(joinNative(share.local, deep), "deep.txt"))) << "abc";
    auto deepNative = toNativePath(share.page + "\\" + deep);
    ASSERT_TRUE(deepNative);
    ASSERT_GT(deepNative->text().size(), 300u);
    auto deepItems = scanFolder(*deepNative);
    ASSERT_TRUE(deepItems) << deepItems.error().message();
    ASSERT_EQ(deepItems->size(), 1u);
    EXPECT_EQ((*deepItems)[0].info.size, 3);
    EXPECT_EQ(itemStatus(*deepNative / "deep.txt", FollowLinks::No)->size, 3);
}
