// Origin marks on Windows: the "Zone.Identifier" stream of a file, what it holds, and the marks
// extraction passes on. Wine has no alternate data streams (a stream's name makes a file of its
// own beside the file), so only the case that needs a real stream is skipped there.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "platform/origin_mark.h"
#include "platform/zip_archive.h"
#include "platform/windows/text_wide.h"
#include "under_wine.h"
#include "win_temp_dir.h"

namespace {

std::string streamText(const std::string& native) {
    HANDLE h = CreateFileW((platform::win::systemPath(native) + L":Zone.Identifier").c_str(), GENERIC_READ,
                           FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "(no stream)";
    std::string text(4096, '\0');
    DWORD got = 0;
    ReadFile(h, text.data(), 4096, &got, nullptr);
    CloseHandle(h);
    return text.substr(0, got);
}

}  // namespace

TEST(WinOriginMark, DownloadedFileGetsTheZoneStream) {
    WinTempDir dir;
    dir.write("setup.exe", "MZ program");
    ASSERT_TRUE(platform::markDownloaded(dir.path("setup.exe"), "https://me:secret@dl.example/setup.exe#x"));
    EXPECT_EQ(streamText(dir.native("setup.exe")), "[ZoneTransfer]\r\nZoneId=3\r\nHostUrl=https://dl.example/setup.exe\r\n");
    EXPECT_EQ(dir.read("setup.exe"), "MZ program");
    auto mark = platform::readOriginMark(dir.path("setup.exe"));
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->zone, 3);
    EXPECT_EQ(mark->hostUrl, "https://dl.example/setup.exe");

    // A read-only file too, which stays read-only.
    dir.write("readonly.exe", "MZ");
    std::wstring readonly = platform::win::systemPath(dir.native("readonly.exe"));
    ASSERT_TRUE(SetFileAttributesW(readonly.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(platform::markDownloaded(dir.path("readonly.exe"), "https://dl.example/readonly.exe"));
    EXPECT_TRUE(platform::readOriginMark(dir.path("readonly.exe")));
    EXPECT_TRUE(GetFileAttributesW(readonly.c_str()) & FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW(readonly.c_str(), FILE_ATTRIBUTE_NORMAL);

    // Past the old 260-character limit too.
    std::string deep = std::string(130, 'a') + "\\" + std::string(130, 'b');
    dir.mkdir(deep);
    dir.write(deep + "\\f.zip", "PK");
    ASSERT_TRUE(platform::markDownloaded(dir.path(deep + "\\f.zip"), "https://dl.example/f.zip"));
    ASSERT_TRUE(platform::readOriginMark(dir.path(deep + "\\f.zip")));

    // Nothing is made for a missing name, and a folder is not marked.
    EXPECT_FALSE(platform::markDownloaded(dir.path("missing.exe"), "https://dl.example/x"));
    EXPECT_FALSE(dir.exists("missing.exe"));
    EXPECT_EQ(platform::markDownloaded(dir.path(), "https://dl.example/x").error(), std::errc::is_a_directory);
    EXPECT_FALSE(platform::readOriginMark(dir.path("missing.exe")));
}

TEST(WinOriginMark, MarkIsAStreamOfTheFile) {
    WinTempDir dir;
    dir.write("f.bin", "data");
    ASSERT_TRUE(platform::markDownloaded(dir.path("f.bin"), "https://dl.example/f.bin"));
    WIN32_FIND_STREAM_DATA data{};
    HANDLE find = FindFirstStreamW(platform::win::systemPath(dir.native("f.bin")).c_str(), FindStreamInfoStandard, &data, 0);
    if (find == INVALID_HANDLE_VALUE && underWine())
        GTEST_SKIP() << "wine has no alternate data streams (FindFirstStreamW finds none; the stream is a file of its own)";
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    bool found = false;
    do found = found || std::wstring(data.cStreamName) == L":Zone.Identifier:$DATA";
    while (FindNextStreamW(find, &data));
    FindClose(find);
    EXPECT_TRUE(found);
}

TEST(WinOriginMark, ExtractionPassesTheArchivesMarkOn) {
    WinTempDir dir;
    dir.mkdir("src\\inner");
    dir.write("src\\top.txt", "top");
    dir.write("src\\inner\\deep.exe", "deep");
    ASSERT_TRUE(platform::writeZip({dir.path("src")}, dir.path("a.zip")).ok);
    ASSERT_TRUE(platform::extractZip(dir.path("a.zip"), dir.path("plain"), UINT64_MAX).ok);
    EXPECT_FALSE(platform::readOriginMark(dir.path("plain\\src\\top.txt")));

    const std::string zone = "[ZoneTransfer]\r\nZoneId=3\r\nReferrerUrl=https://dl.example/\r\nHostUrl=https://dl.example/a.zip\r\n";
    ASSERT_TRUE(platform::markDownloaded(dir.path("a.zip"), "https://dl.example/a.zip", "https://dl.example/"));
    ASSERT_TRUE(platform::extractZip(dir.path("a.zip"), dir.path("marked"), UINT64_MAX).ok);
    EXPECT_EQ(streamText(dir.native("marked\\src\\top.txt")), zone);
    EXPECT_EQ(streamText(dir.native("marked\\src\\inner\\deep.exe")), zone);
    EXPECT_EQ(dir.read("marked\\src\\inner\\deep.exe"), "deep");
}
