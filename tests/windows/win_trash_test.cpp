// The Recycle Bin on Windows: moving items there through the shell, and the items of the user's
// "$Recycle.Bin" folders read from their "$I" records, found, restored and deleted.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/trash.h"
#include "win_temp_dir.h"

using namespace platform;
namespace fs = std::filesystem;

TEST(WinTrash, MovesItemsAwayThroughTheShell) {
    WinTempDir dir;
    dir.write("doomed.txt", "x");
    dir.mkdir("folder\\inner");
    dir.write("folder\\inner\\f.txt", "y");
    EXPECT_TRUE(moveToTrash(dir.path("doomed.txt")));
    EXPECT_FALSE(dir.exists("doomed.txt"));
    EXPECT_TRUE(moveToTrash(dir.path("folder")));
    EXPECT_FALSE(dir.exists("folder"));
    EXPECT_FALSE(moveToTrash(dir.path("missing.txt")));
    EXPECT_EQ(moveToTrash(NativePath()).error(), std::errc::invalid_argument);
}

namespace {

// A "$I" record of the version Windows 10 writes.
std::string record(const std::string& originalUtf8, int64_t size, int64_t unixSeconds) {
    std::wstring path = fsPath(originalUtf8).wstring();
    int64_t version = 2, filetime = (unixSeconds + 11644473600LL) * 10000000LL;
    uint32_t chars = static_cast<uint32_t>(path.size() + 1);
    std::string out(28 + chars * 2, '\0');
    std::memcpy(out.data(), &version, 8);
    std::memcpy(out.data() + 8, &size, 8);
    std::memcpy(out.data() + 16, &filetime, 8);
    std::memcpy(out.data() + 24, &chars, 4);
    std::memcpy(out.data() + 28, path.c_str(), path.size() * 2);
    return out;
}

void writeFile(const std::string& native, const std::string& bytes) {
    std::ofstream(fsPath(native), std::ios::binary) << bytes;
}

}  // namespace

// The shell under wine keeps its Recycle Bin elsewhere (the desktop's trash of the host), so the
// records are laid out here as Windows writes them.
TEST(WinTrash, ItemsOfTheUsersRecycleBinFolders) {
    auto folders = userTrashFolders();
    ASSERT_FALSE(folders.empty());
    const std::string bin = folders[0].text();
    EXPECT_TRUE(bin.starts_with("C:\\$Recycle.Bin\\S-1-")) << bin;
    fs::create_directories(fsPath(bin));
    WinTempDir dir;
    const std::string original = dir.native("report \xc3\xa4.txt"), folderOriginal = dir.native("old folder");
    writeFile(joinNative(bin, "$RABC123.txt"), "report");
    writeFile(joinNative(bin, "$IABC123.txt"), record(original, 6, 1614834367));
    fs::create_directories(fsPath(joinNative(bin, "$RDEF456\\inside")));
    writeFile(joinNative(bin, "$RDEF456\\inside\\a.txt"), "aaa");
    writeFile(joinNative(bin, "$IDEF456"), record(folderOriginal, 3, 1614834000));
    writeFile(joinNative(bin, "$RNOINFO.txt"), "orphan");  // no record: not listed

    auto items = listTrashItems();
    std::vector<std::string> names;
    for (const auto& i : items) names.push_back(i.name);
    EXPECT_EQ(names, (std::vector<std::string>{"old folder", "report \xc3\xa4.txt"}));
    auto found = findTrashItem(NativePath::fromSystem(joinNative(bin, "$RABC123.txt")));
    ASSERT_TRUE(found);
    const TrashItem report = *found;
    EXPECT_EQ(report.originalPath.text(), original);
    EXPECT_EQ(report.size, 6);
    EXPECT_EQ(report.deletedAt, 1614834367);
    EXPECT_FALSE(report.isDir);
    for (const std::string& notAnItem : {joinNative(bin, "$RNOINFO.txt"), joinNative(bin, "$IABC123.txt"),
                                         dir.native("$RABC123.txt"), joinNative(bin, "..\\$RABC123.txt")})
        EXPECT_EQ(findTrashItem(NativePath::fromSystem(notAnItem)).error(), std::errc::invalid_argument) << notAnItem;

    // Restored without replacing anything, parents made as needed.
    dir.write("taken.txt", "mine");
    EXPECT_EQ(restoreTrashItem(report.id, dir.path("taken.txt")).error(), std::errc::file_exists);
    EXPECT_EQ(dir.read("taken.txt"), "mine");
    ASSERT_TRUE(restoreTrashItem(report.id, dir.path("new\\place\\report.txt")));
    EXPECT_EQ(dir.read("new\\place\\report.txt"), "report");
    EXPECT_FALSE(fs::exists(fsPath(joinNative(bin, "$IABC123.txt"))));
    EXPECT_EQ(restoreTrashItem(report.id, dir.path("again.txt")).error(), std::errc::invalid_argument);

    auto folder = findTrashItem(NativePath::fromSystem(joinNative(bin, "$RDEF456")));
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->isDir);
    EXPECT_TRUE(deleteTrashItem(folder->id));
    EXPECT_FALSE(fs::exists(fsPath(folder->id.text())));
    EXPECT_EQ(deleteTrashItem(folder->id).error(), std::errc::invalid_argument);
    for (const auto& i : listTrashItems()) EXPECT_NE(i.id.text(), folder->id.text());
    fs::remove(fsPath(joinNative(bin, "$RNOINFO.txt")));
}

TEST(WinTrash, EmptyingAsksTheShell) {
    // SHEmptyRecycleBinW under wine answers success and removes nothing: only the answer is seen.
    if (!emptyTrash()) FAIL() << "SHEmptyRecycleBinW refused";
    GTEST_SKIP() << "SHEmptyRecycleBinW is a wine stub (answers S_OK, empties nothing): what it cleared cannot be seen";
}
