// The Recycle Bin on Windows: moving items there through the shell, and the items of the user's
// "$Recycle.Bin" folders read from their "$I" records, found, restored and deleted.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "fs/recycle_bin.h"
#include "platform/trash.h"
#include "platform/windows/recycle_record.h"
#include "platform/windows/shell_changes.h"
#include "platform/windows/text_wide.h"
#include "support/recorder.h"
#include "util/json_read.h"
#include "win_temp_dir.h"

#include <shlobj.h>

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

TEST(WinTrash, ARecordNamesOnlyAPlaceOnItsOwnDrive) {
    struct Case {
        const wchar_t* path;
        bool fits;
    };
    const Case cases[] = {
        {L"C:\\Users\\me\\report.txt", true},
        {L"c:\\lower\\case.txt", true},
        {L"C:\\a\\..\\Windows\\x.exe", false},
        {L"C:\\a\\.\\x", false},
        {L"C:\\a\\.. \\x", false},  // Windows reads ".. " as ".."
        {L"C:\\a\\...\\x", false},
        {L"C:\\a/../x", false},
        {L"C:\\a\\\\x", false},
        {L"C:\\", false},
        {L"D:\\Users\\me\\x.txt", false},  // another drive
        {L"\\\\server\\share\\x", false},
        {L"\\\\?\\C:\\x", false},
        {L"\\\\.\\C:\\x", false},
        {L"C:x.txt", false},
        {L"relative\\x.txt", false},
        {L"C:\\a\\x.txt:stream", false},
        {L"C:\\a\\x\x01y", false},
    };
    for (const auto& c : cases) EXPECT_EQ(win::recordedOriginFits(c.path, L'C'), c.fits) << win::narrow(c.path);
    EXPECT_EQ(win::recordedName(L"D:\\far\\away.txt"), L"away.txt");
    EXPECT_EQ(win::recordedName(L"C:\\a\\.."), L"");
}

// A record naming a place off its drive is listed with an unknown location and never restored.
TEST(WinTrash, AForeignRecordIsListedWithAnUnknownLocationAndNotRestored) {
    auto folders = userTrashFolders();
    ASSERT_FALSE(folders.empty());
    const std::string bin = folders[0].text();
    fs::create_directories(fsPath(bin));
    WinTempDir dir;
    const std::string climbing = dir.native("sub\\..\\..\\planted.txt");
    writeFile(joinNative(bin, "$RCLIMB1.txt"), "planted");
    writeFile(joinNative(bin, "$ICLIMB1.txt"), record(climbing, 7, 1614834367));
    writeFile(joinNative(bin, "$RFAR0001.txt"), "far");
    writeFile(joinNative(bin, "$IFAR0001.txt"), record("Q:\\Startup\\far.txt", 3, 1614834367));
    const std::string binWin = toWindows(NativePath::fromSystem(bin));
    std::map<std::string, util::Json> listed;
    for (auto& i : util::parseJson(listRecycleBin()))
        if (i["id"].get<std::string>().starts_with(binWin + "\\")) listed[i["name"].get<std::string>()] = i;
    for (const char* name : {"planted.txt", "far.txt"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(listed.count(name));
        EXPECT_EQ(listed[name]["original_path"], "");
        SignalRecorder rec;
        const std::string id = listed[name]["id"].get<std::string>();
        EXPECT_EQ(restoreFromRecycleBin({id}, {}, rec.emitter), 0);
        EXPECT_EQ(rec.names(), std::vector<std::string>{"error_toast"});
        EXPECT_TRUE(fs::exists(fsPath(toNativePath(id)->text())));
        EXPECT_TRUE(findTrashItem(*toNativePath(id)));
        // Nor does the layer below put it off the bin's drive.
        EXPECT_EQ(restoreTrashItem(*toNativePath(id), NativePath::fromSystem("Q:\\x.txt")).error(),
                  std::errc::operation_not_permitted);
        EXPECT_TRUE(deleteTrashItem(*toNativePath(id)));
    }
    EXPECT_FALSE(fs::exists(fsPath(joinNative(nativeParentOf(dir.native()), "planted.txt"))));
}

TEST(WinTrash, ChangesToTheRecycleBinAreAnnouncedToTheShell) {
    const auto file = NativePath::fromSystem("C:\\$Recycle.Bin\\S-1-5\\$RAB.txt");
    const auto folder = NativePath::fromSystem("C:\\$Recycle.Bin\\S-1-5\\$RCD");
    using C = win::ShellChange;
    EXPECT_EQ(win::restoreChanges(file, NativePath::fromSystem("C:\\docs\\a.txt"), false),
              (std::vector<C>{{SHCNE_DELETE, L"C:\\$Recycle.Bin\\S-1-5\\$RAB.txt"}, {SHCNE_CREATE, L"C:\\docs\\a.txt"},
                              {SHCNE_UPDATEDIR, L"C:\\$Recycle.Bin\\S-1-5"}}));
    EXPECT_EQ(win::restoreChanges(folder, NativePath::fromSystem("C:\\docs\\d"), true),
              (std::vector<C>{{SHCNE_RMDIR, L"C:\\$Recycle.Bin\\S-1-5\\$RCD"}, {SHCNE_MKDIR, L"C:\\docs\\d"},
                              {SHCNE_UPDATEDIR, L"C:\\$Recycle.Bin\\S-1-5"}}));
    EXPECT_EQ(win::removalChanges(folder, true),
              (std::vector<C>{{SHCNE_RMDIR, L"C:\\$Recycle.Bin\\S-1-5\\$RCD"}, {SHCNE_UPDATEDIR, L"C:\\$Recycle.Bin\\S-1-5"}}));
    EXPECT_EQ(win::emptyingChanges({NativePath::fromSystem("C:\\$Recycle.Bin\\S-1-5"), NativePath::fromSystem("D:\\$Recycle.Bin\\S-1-5")}),
              (std::vector<C>{{SHCNE_UPDATEDIR, L"C:\\$Recycle.Bin\\S-1-5"}, {SHCNE_UPDATEDIR, L"D:\\$Recycle.Bin\\S-1-5"}}));
}
