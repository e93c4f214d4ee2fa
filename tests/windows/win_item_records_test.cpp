// What the Windows status calls read of one item: the folder entry standing in for an item the
// system holds open, 128-bit identities, which reparse points are links, and searches closed on
// every way out.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <stdexcept>

#include "platform/attributes.h"
#include "platform/folder_scan.h"
#include "platform/item_properties.h"
#include "platform/item_status.h"
#include "platform/windows/find_entries.h"
#include "platform/windows/item_record.h"
#include "platform/windows/text_wide.h"
#include "platform/windows/win_error.h"
#include "win_temp_dir.h"

using namespace platform;
namespace fs = std::filesystem;

// The paging, hibernation and swap files refuse even an open for their attributes (a sharing
// violation); their folder's entry describes them instead, as it does an item whose attributes
// may not be opened.
TEST(WinItemRecord, TheFolderEntryStandsInForAnItemTheSystemHolds) {
    WinTempDir dir;
    dir.write("pagefile.sys", "0123456789");
    dir.mkdir("sub");
    for (DWORD held : {DWORD(ERROR_SHARING_VIOLATION), DWORD(ERROR_ACCESS_DENIED)}) {
        SCOPED_TRACE(held);
        for (const char* name : {"pagefile.sys", "sub"}) {
            SCOPED_TRACE(name);
            auto opened = itemStatus(dir.path(name), FollowLinks::No);
            auto openedInfo = fileInfo(dir.path(name));
            ASSERT_TRUE(opened && openedInfo);
            win::failItemOpens(held, 1);
            auto status = itemStatus(dir.path(name), FollowLinks::No);
            ASSERT_TRUE(status) << status.error().message();
            EXPECT_EQ(status->type, opened->type);
            EXPECT_EQ(status->size, opened->size);
            EXPECT_EQ(status->mtime, opened->mtime);
            // No identity comes with an entry: it is the same as no other item, so a paste never
            // takes the item for another.
            EXPECT_FALSE(status->id.known);
            EXPECT_NE(status->id, opened->id);
            win::failItemOpens(held, 1);
            auto info = fileInfo(dir.path(name), FollowLinks::Yes);
            ASSERT_TRUE(info);
            EXPECT_EQ(info->size, openedInfo->size);
            EXPECT_EQ(info->isDir, openedInfo->isDir);
            EXPECT_EQ(info->mtime, openedInfo->mtime);
            EXPECT_EQ(info->attributes, openedInfo->attributes);
        }
        win::failItemOpens(held, 1);
        auto props = itemProperties(dir.path("pagefile.sys"));
        ASSERT_TRUE(props);
        EXPECT_EQ(props->size, 10);
        EXPECT_EQ(props->modified, itemStatus(dir.path("pagefile.sys"), FollowLinks::No)->mtime);
        EXPECT_TRUE(props->hasCreated);
        // An item that is not there stays missing; other failures are not stood in for.
        win::failItemOpens(held, 1);
        EXPECT_EQ(itemStatus(dir.path("missing.sys"), FollowLinks::No).error(), win::errorOf(held));
    }
    win::failItemOpens(ERROR_NOT_READY, 1);
    EXPECT_EQ(itemStatus(dir.path("pagefile.sys"), FollowLinks::No).error(), win::errorOf(ERROR_NOT_READY));
    EXPECT_TRUE(itemStatus(dir.path("pagefile.sys"), FollowLinks::No)->id.known);
}

TEST(WinItemRecord, IdentityIsVolumeAndA128BitNumber) {
    FILE_ID_INFO a{};
    a.VolumeSerialNumber = 0x1122334455667788ULL;
    for (int i = 0; i < 16; ++i) a.FileId.Identifier[i] = static_cast<BYTE>(i + 1);
    FILE_ID_INFO b = a;
    b.FileId.Identifier[15] ^= 0x80;  // ReFS: numbers that differ only in their high half
    FILE_ID_INFO c = a;
    c.VolumeSerialNumber ^= 1ULL << 40;  // the same number on another volume
    EXPECT_EQ(win::fileIdOf(a), win::fileIdOf(a));
    EXPECT_NE(win::fileIdOf(a), win::fileIdOf(b));
    EXPECT_NE(win::fileIdOf(a), win::fileIdOf(c));
    EXPECT_EQ(win::fileIdOf(a).indexHigh, 0x100F0E0D0C0B0A09ULL);

    // The ids the system gives: the same item under two names, another item apart.
    WinTempDir dir;
    dir.write("a.txt", "a");
    dir.write("b.txt", "b");
    fs::create_hard_link(fsPath(dir.native("a.txt")), fsPath(dir.native("hard.txt")));
    auto first = itemStatus(dir.path("a.txt"), FollowLinks::No), hard = itemStatus(dir.path("hard.txt"), FollowLinks::No),
         other = itemStatus(dir.path("b.txt"), FollowLinks::No);
    ASSERT_TRUE(first && hard && other);
    EXPECT_EQ(first->id, hard->id);
    EXPECT_NE(first->id, other->id);
    HANDLE h = CreateFileW(win::systemPath(dir.native("a.txt")).c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILE_ID_INFO given{};
    const bool hasIdInfo = GetFileInformationByHandleEx(h, FileIdInfo, &given, sizeof given);
    CloseHandle(h);
    if (!hasIdInfo) GTEST_SKIP() << "GetFileInformationByHandleEx(FileIdInfo) failed (wine: not implemented)";
    EXPECT_EQ(first->id, win::fileIdOf(given));
}

// Only name surrogates (symbolic links, junctions) are links; a cloud placeholder, a
// deduplicated or compressed file or an app alias is the item itself, with its length.
TEST(WinReparsePoints, OnlyNameSurrogatesAreLinks) {
    constexpr DWORD kDir = FILE_ATTRIBUTE_DIRECTORY, kReparse = FILE_ATTRIBUTE_REPARSE_POINT;
    struct Case {
        const char* what;
        DWORD attributes, tag;
        ItemType type;
        bool reparse;  // described as a link (kAttrReparsePoint)
        int64_t size;
    } cases[] = {
        {"plain file", FILE_ATTRIBUTE_ARCHIVE, 0, ItemType::File, false, 4096},
        {"plain folder", kDir, 0, ItemType::Folder, false, 0},
        {"file symbolic link", kReparse, DWORD(IO_REPARSE_TAG_SYMLINK), ItemType::Link, true, 4096},
        {"folder symbolic link", kDir | kReparse, DWORD(IO_REPARSE_TAG_SYMLINK), ItemType::Link, true, 0},
        {"junction", kDir | kReparse, DWORD(IO_REPARSE_TAG_MOUNT_POINT), ItemType::Link, true, 0},
        {"WSL symbolic link", kReparse, 0xA000001D, ItemType::Link, true, 4096},
        {"OneDrive file", kReparse | FILE_ATTRIBUTE_OFFLINE, DWORD(IO_REPARSE_TAG_CLOUD_6), ItemType::File, false, 4096},
        {"OneDrive folder", kDir | kReparse, DWORD(IO_REPARSE_TAG_CLOUD), ItemType::Folder, false, 0},
        {"deduplicated file", kReparse, DWORD(IO_REPARSE_TAG_DEDUP), ItemType::File, false, 4096},
        {"compressed system file", kReparse, DWORD(IO_REPARSE_TAG_WOF), ItemType::File, false, 4096},
        {"app execution alias", kReparse, DWORD(IO_REPARSE_TAG_APPEXECLINK), ItemType::File, false, 4096},
        // The tag field is read only for a reparse point.
        {"no reparse point, stale tag", 0, DWORD(IO_REPARSE_TAG_SYMLINK), ItemType::File, false, 4096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(win::entryTypeOf(c.attributes, c.tag), c.type);
        WIN32_FIND_DATAW d{};
        d.dwFileAttributes = c.attributes;
        d.dwReserved0 = c.tag;
        d.nFileSizeLow = 4096;
        FileInfo f = win::fileInfoOf(d);
        EXPECT_EQ(bool(f.attributes & kAttrReparsePoint), c.reparse);
        EXPECT_EQ(f.isDir, bool(c.attributes & kDir));
        EXPECT_EQ(f.size, c.size);
    }
}

// A callback that throws leaves no search open: the folder can be removed at once. (A folder
// something holds open is only marked for deletion and stays until it is closed.)
TEST(WinFindEntries, AThrowingCallbackClosesTheSearch) {
    WinTempDir dir;
    dir.mkdir("listed");
    dir.write("listed\\a.txt", "a");
    int seen = 0;
    EXPECT_THROW(win::forEachEntry(dir.native("listed"),
                                   [&](const WIN32_FIND_DATAW&) {
                                       ++seen;
                                       throw std::runtime_error("stop");
                                   }),
                 std::runtime_error);
    EXPECT_EQ(seen, 1);
    ASSERT_TRUE(DeleteFileW(win::systemPath(dir.native("listed\\a.txt")).c_str()));
    ASSERT_TRUE(RemoveDirectoryW(win::systemPath(dir.native("listed")).c_str()));
    EXPECT_EQ(GetFileAttributesW(win::systemPath(dir.native("listed")).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}
