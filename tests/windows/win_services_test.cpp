// The small system services on Windows: environment, randomness, process facts, local time,
// digests, the user's shell folders, volume space and the folder handler's registry keys.
#include <gtest/gtest.h>

#include <ctime>
#include <set>

#include "platform/default_handler.h"
#include "platform/digest.h"
#include "platform/env.h"
#include "platform/item_status.h"
#include "platform/local_time.h"
#include "platform/process.h"
#include "platform/random.h"
#include "platform/user_folders.h"
#include "platform/volume_space.h"
#include "platform/windows/registry.h"
#include "win_temp_dir.h"

using namespace platform;

TEST(WinEnv, ReadsVariablesAsUtf8) {
    EXPECT_FALSE(env("PATH").empty());
    EXPECT_TRUE(envSet("PATH"));
    EXPECT_FALSE(envSet("OSKELI_SURELY_UNSET_VARIABLE"));
    EXPECT_EQ(env("OSKELI_SURELY_UNSET_VARIABLE"), "");
    const NativePath t = tempDir();
    EXPECT_TRUE(isAbsoluteNative(t.text())) << t.text();
    EXPECT_FALSE(t.text().ends_with("\\"));
    EXPECT_TRUE(isFolderAt(t, FollowLinks::Yes));
}

TEST(WinRandom, BytesAndHex) {
    EXPECT_EQ(randomBytes(0), "");
    EXPECT_EQ(randomBytes(33).size(), 33u);
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) seen.insert(randomHex(16));
    EXPECT_EQ(seen.size(), 20u);
    for (const auto& h : seen) {
        EXPECT_EQ(h.size(), 32u);
        EXPECT_EQ(h.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
}

TEST(WinProcess, FactsAndFileUrls) {
    EXPECT_GT(processId(), 0);
    EXPECT_EQ(fileUrl(NativePath::fromSystem("C:\\Users\\me\\a b.txt")), "file:///C:/Users/me/a b.txt");
    EXPECT_EQ(fileUrl(NativePath::fromSystem("\\\\server\\share\\x")), "file://server/share/x");
    for (const char* path : {"C:\\Users\\me\\a b.txt", "\\\\server\\share\\x", "D:\\"})
        EXPECT_EQ(pathOfFileUrl(fileUrl(NativePath::fromSystem(path))).text(), path);
    EXPECT_TRUE(pathOfFileUrl("https://example.org/a").empty());
    EXPECT_TRUE(pathOfFileUrl("file://relative").empty());
    WinTempDir dir;
    dir.write("gone.txt", "x");
    removeFile(dir.path("gone.txt"));
    EXPECT_FALSE(dir.exists("gone.txt"));
    removeFile(dir.path("never.txt"));
    removeFile(NativePath());
}

TEST(WinLocalTime, CalendarFieldsOfTheMachinesZone) {
    const int64_t t = 1614834367;  // 2021-03-04 05:06:07 UTC
    auto tm = localCalendar(t);
    ASSERT_TRUE(tm);
    std::tm copy = *tm;
    EXPECT_EQ(static_cast<int64_t>(std::mktime(&copy)), t);
    EXPECT_EQ(localDateTime(t).size(), 19u);
    EXPECT_EQ(localDateTime(t).substr(0, 8), "2021-03-");
}

TEST(WinDigest, KnownVectors) {
    auto hex = [](const std::string& raw) {
        static const char d[] = "0123456789abcdef";
        std::string out;
        for (unsigned char c : raw) out += {d[c >> 4], d[c & 15]};
        return out;
    };
    Hasher a(DigestKind::sha256);
    a.update("ab", 2);
    a.update("c", 1);
    EXPECT_EQ(hex(a.finish()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    Hasher b(DigestKind::sha512);
    b.update("abc", 3);
    EXPECT_EQ(hex(b.finish()).substr(0, 32), "ddaf35a193617abacc417349ae204131");
    Hasher empty(DigestKind::sha256);
    EXPECT_EQ(hex(empty.finish()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    Hasher c(DigestKind::sha1);
    c.update("abc", 3);
    EXPECT_EQ(hex(c.finish()), "a9993e364706816aba3e25717850c26c9cd0d89d");
    Hasher m(DigestKind::md5);
    m.update("abc", 3);
    EXPECT_EQ(hex(m.finish()), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(WinUserFolders, KnownFoldersInWindowsForm) {
    for (int csidl : {16, 5, 39, 14, 13}) {
        std::string p = shellFolderPath(csidl);
        EXPECT_TRUE(isAbsoluteNative(p)) << csidl << ": " << p;
        EXPECT_EQ(toNativePath(p).value_or(NativePath()).text(), p);
    }
    EXPECT_EQ(shellFolderPath(12345), "");
    EXPECT_NE(shellFolderPath(16), shellFolderPath(5));
}

TEST(WinVolumeSpace, TotalsOfTheVolumeHoldingAPath) {
    WinTempDir dir;
    dir.write("f.txt", "x");
    auto folder = volumeSpace(dir.path()), file = volumeSpace(dir.path("f.txt"));
    ASSERT_TRUE(folder);
    ASSERT_TRUE(file);
    EXPECT_GT(folder->total, 0u);
    EXPECT_LE(folder->free, folder->total);
    EXPECT_LE(folder->available, folder->free);
    EXPECT_EQ(file->total, folder->total);
    EXPECT_EQ(volumeSpace(NativePath()).error(), std::errc::no_such_file_or_directory);
}

namespace {

std::wstring value(const std::wstring& key, const std::wstring& name = L"") {
    return win::keyValue(key, name).value_or(L"<missing>");
}

}  // namespace

TEST(WinDefaultHandler, WritesAndRemovesTheUsersClasses) {
    const NativePath exe = NativePath::fromSystem("C:\\Program Files\\Oskeli\\oskeli.exe");
    const std::wstring quoted = L"\"C:\\Program Files\\Oskeli\\oskeli.exe\"";
    // A value of the user's own beside the program's: removal takes the keys whatever they hold.
    win::setKeyValue(L"Software\\Classes\\Directory\\shell\\oskeli", L"Own", L"x");
    ASSERT_EQ(setFolderHandler(exe), "");
    for (const std::wstring base : {L"Software\\Classes\\Directory", L"Software\\Classes\\Drive"}) {
        EXPECT_EQ(value(base + L"\\shell\\open\\command"), quoted + L" \"%1\"");
        EXPECT_EQ(value(base + L"\\shell\\open", L"DelegateExecute"), L"");
        EXPECT_EQ(value(base + L"\\shell"), L"open");
        EXPECT_EQ(value(base + L"\\shell\\oskeli\\command"), quoted + L" \"%1\"");
        EXPECT_EQ(value(base + L"\\shell\\oskeli"), L"Open in Oskeli");
        EXPECT_EQ(value(base + L"\\shell\\oskeli", L"Icon"), quoted + L",0");
    }
    const std::wstring newWindow =
        L"Software\\Classes\\CLSID\\{52205FD8-5DFB-447D-801A-D0B52F2E83E1}\\shell\\opennewwindow";
    const std::wstring thisPc = L"Software\\Classes\\CLSID\\{20D04FE0-3AEA-1069-A2D8-08002B30309D}\\shell";
    EXPECT_EQ(value(newWindow + L"\\command"), quoted);
    EXPECT_EQ(value(newWindow, L"DelegateExecute"), L"");
    EXPECT_EQ(value(newWindow + L"\\command", L"DelegateExecute"), L"");
    EXPECT_EQ(value(thisPc + L"\\openoskeli\\command"), quoted);
    EXPECT_EQ(value(thisPc + L"\\openoskeli"), L"Open in Oskeli");
    EXPECT_EQ(value(thisPc), L"openoskeli");

    // Left alone by the removal: the base keys themselves and values the program never wrote.
    win::setKeyValue(L"Software\\Classes\\Drive\\shell", L"Kept", L"k");
    resetFolderHandler();
    for (const std::wstring base : {L"Software\\Classes\\Directory", L"Software\\Classes\\Drive"}) {
        EXPECT_FALSE(win::keyValue(base + L"\\shell\\open\\command", L""));
        EXPECT_FALSE(win::keyValue(base + L"\\shell\\oskeli", L"Own"));
        EXPECT_FALSE(win::keyValue(base + L"\\shell", L""));
    }
    EXPECT_EQ(value(L"Software\\Classes\\Drive\\shell", L"Kept"), L"k");
    EXPECT_FALSE(win::keyValue(newWindow + L"\\command", L""));
    EXPECT_FALSE(win::keyValue(thisPc + L"\\openoskeli\\command", L""));
    EXPECT_FALSE(win::keyValue(thisPc, L""));
    win::deleteKeyRecursive(L"Software\\Classes\\Drive\\shell");
    resetFolderHandler();  // again, with nothing left: no failure
}
