// Zip archives on Windows: trees with UTF-8 names written and read back, and extractions that
// refuse names outside the destination or too large for its space, removing what they wrote.
#include <gtest/gtest.h>

#include <windows.h>

#include <archive.h>
#include <archive_entry.h>

#include <cstdlib>
#include <filesystem>

#include "platform/folder_scan.h"
#include "platform/windows/text_wide.h"
#include "platform/zip_archive.h"
#include "support/zip_modes.h"
#include "win_temp_dir.h"

using namespace platform;

namespace {

// An archive with entries of exactly these names and contents, written by libarchive directly.
void craft(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    // Names in UTF-8, as other programs write them today (libarchive's default, the ANSI code page,
    // fails on a name that code page cannot hold).
    archive_write_set_options(a, "zip:hdrcharset=UTF-8");
    archive_write_open_filename_w(a, fsPath(path).wstring().c_str());
    for (const auto& [name, body] : entries) {
        archive_entry* e = archive_entry_new();
        archive_entry_copy_pathname_w(e, fsPath(name).wstring().c_str());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, static_cast<la_int64_t>(body.size()));
        archive_write_header(a, e);
        archive_write_data(a, body.data(), body.size());
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
}

const std::string kUnicode = "\xc3\xa4\xe2\x82\xac \xf0\x9f\x98\x80";  // ä€ 😀

// True when the ANSI code page holds every character of the UTF-8 text.
bool fitsAnsiCodePage(const std::string& utf8) {
    const std::wstring w = win::widen(utf8);
    BOOL lost = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, &lost);
    return !lost;
}

}  // namespace

TEST(WinZip, TreesRoundTripWithUtf8Names) {
    WinTempDir dir;
    dir.mkdir("src\\" + kUnicode + "\\empty");
    dir.write("src\\" + kUnicode + "\\n\xc3\xa4me.txt", "inner");
    dir.write("src\\top.bin", std::string(100000, 'z'));
    dir.write("single " + kUnicode + ".txt", "one");
    ZipOutcome w = writeZip({dir.path("src"), dir.path("single " + kUnicode + ".txt")}, dir.path("out.zip"));
    ASSERT_TRUE(w.ok) << w.message;
    ZipOutcome x = extractZip(dir.path("out.zip"), dir.path("dest\\new"), uint64_t{1} << 30);
    ASSERT_TRUE(x.ok) << x.message;
    EXPECT_EQ(dir.read("dest\\new\\src\\" + kUnicode + "\\n\xc3\xa4me.txt"), "inner");
    EXPECT_EQ(dir.read("dest\\new\\src\\top.bin"), std::string(100000, 'z'));
    EXPECT_TRUE(std::filesystem::is_directory(fsPath(dir.native("dest\\new\\src\\" + kUnicode + "\\empty"))));
    EXPECT_EQ(dir.read("dest\\new\\single " + kUnicode + ".txt"), "one");

    // The archive written inside a source folder is not stored in itself.
    ZipOutcome inside = writeZip({dir.path("src")}, dir.path("src\\self.zip"));
    ASSERT_TRUE(inside.ok) << inside.message;
    ASSERT_TRUE(extractZip(dir.path("src\\self.zip"), dir.path("again"), uint64_t{1} << 30).ok);
    EXPECT_FALSE(dir.exists("again\\src\\self.zip"));
    EXPECT_TRUE(dir.exists("again\\src\\top.bin"));

    ZipOutcome missing = writeZip({dir.path("nope")}, dir.path("bad.zip"));
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(dir.exists("bad.zip"));
}

TEST(WinZip, ExtractionStaysInsideAndUndoesItself) {
    WinTempDir dir;
    craft(dir.native("escape.zip"), {{"fine.txt", "ok"}, {"../outside.txt", "bad"}});
    ZipOutcome up = extractZip(dir.path("escape.zip"), dir.path("dest"), uint64_t{1} << 30);
    EXPECT_FALSE(up.ok);
    EXPECT_FALSE(dir.exists("outside.txt"));
    EXPECT_FALSE(dir.exists("dest")) << "the destination it made is removed";
    EXPECT_NE(up.message.find("(what the extraction had written was removed)"), std::string::npos) << up.message;

    craft(dir.native("absolute.zip"), {{"C:\\Windows\\evil.txt", "bad"}});
    ZipOutcome absolute = extractZip(dir.path("absolute.zip"), dir.path("dest2"), uint64_t{1} << 30);
    EXPECT_FALSE(absolute.ok);
    EXPECT_NE(absolute.message.find("Path is absolute"), std::string::npos) << absolute.message;
    EXPECT_FALSE(dir.exists("dest2"));

    craft(dir.native("big.zip"), {{"big.bin", std::string(1 << 20, 'b')}});
    ZipOutcome full = extractZip(dir.path("big.zip"), dir.path("dest3"), 64 * 1024);
    EXPECT_FALSE(full.ok);
    EXPECT_NE(full.message.find("free on the destination volume"), std::string::npos) << full.message;
    EXPECT_FALSE(dir.exists("dest3"));

    // A folder that exists stays; an existing file written over is counted.
    dir.mkdir("keep");
    dir.write("keep\\fine.txt", "old");
    ZipOutcome over = extractZip(dir.path("escape.zip"), dir.path("keep"), uint64_t{1} << 30);
    EXPECT_FALSE(over.ok);
    EXPECT_TRUE(dir.exists("keep"));
    EXPECT_NE(over.message.find("1 existing file had already been overwritten"), std::string::npos) << over.message;

    dir.write("not.zip", "plain text");
    EXPECT_FALSE(extractZip(dir.path("not.zip"), dir.path("dest4"), uint64_t{1} << 30).ok);
    EXPECT_FALSE(dir.exists("dest4"));
}

// The ANSI code page is no UTF-8 (under wine 1252 by default; the CTest entries windows_zip_cp1251
// and windows_zip_cp932 run these cases under 1251 and 932). Names it cannot hold survive a round
// trip, in the archive's own path and destination as in its entries, and the archive holds them
// in UTF-8: a narrow libarchive call would have read the UTF-8 bytes in the ANSI code page.
TEST(WinZip, NamesBeyondTheAnsiCodePageSurvive) {
    if (const char* want = std::getenv("OSKELI_EXPECT_ACP")) {
        ASSERT_EQ(GetACP(), std::strtoul(want, nullptr, 10));
    }
    ASSERT_NE(GetACP(), static_cast<UINT>(CP_UTF8));
    const std::string folder = "\xd0\x96\xd1\x83\xd0\xba \xe6\x97\xa5\xe6\x9c\xac";        // Жук 日本
    const std::string file = "\xc3\xa4\xc3\xb6\xc3\x9f \xe2\x82\xac \xf0\x9f\x98\x80.txt";  // äöß € 😀.txt
    ASSERT_FALSE(fitsAnsiCodePage(folder + file)) << "code page " << GetACP();

    WinTempDir dir;
    dir.mkdir("src\\" + folder);
    dir.write("src\\" + folder + "\\" + file, "body");
    const std::string archive = folder + ".zip";
    ZipOutcome w = writeZip({dir.path("src\\" + folder)}, dir.path(archive));
    ASSERT_TRUE(w.ok) << w.message;
    EXPECT_NE(dir.read(archive).find(folder + "/" + file), std::string::npos);

    const std::string out = "out " + folder;
    ZipOutcome x = extractZip(dir.path(archive), dir.path(out), uint64_t{1} << 30);
    ASSERT_TRUE(x.ok) << x.message;
    auto listed = folderEntries(dir.path(out + "\\" + folder));
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front().name, file);
    EXPECT_EQ(dir.read(out + "\\" + folder + "\\" + file), "body");

    // An archive another program wrote with these names extracts under them too.
    craft(dir.native("crafted " + folder + ".zip"), {{folder + "/" + file, "crafted"}});
    ASSERT_TRUE(extractZip(dir.path("crafted " + folder + ".zip"), dir.path("crafted"), uint64_t{1} << 30).ok);
    EXPECT_EQ(dir.read("crafted\\" + folder + "\\" + file), "crafted");
}

// A device entry is never made, only counted; the listing gives files and folders by their UTF-8
// names.
TEST(WinZip, DeviceEntriesAreLeftOutAndCounted) {
    WinTempDir dir;
    craft(dir.native("nodes.zip"), {{kUnicode + "/ok.txt", "ok"}, {kUnicode + "/tty", ""}, {kUnicode + "/disk", ""}});
    ASSERT_EQ(setZipEntryMode(fsPath(dir.native("nodes.zip")), kUnicode + "/tty", 0020666), 1);
    ASSERT_EQ(setZipEntryMode(fsPath(dir.native("nodes.zip")), kUnicode + "/disk", 0060660), 1);

    auto listed = listZip(dir.path("nodes.zip"));
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front().name, kUnicode + "/ok.txt");
    EXPECT_EQ(listed->front().size, 2);
    EXPECT_FALSE(listed->front().folder);
    EXPECT_FALSE(listZip(dir.path("absent.zip")));

    ZipOutcome x = extractZip(dir.path("nodes.zip"), dir.path("out"), uint64_t{1} << 30);
    ASSERT_TRUE(x.ok) << x.message;
    EXPECT_EQ(x.skipped, 2);
    EXPECT_EQ(dir.read("out\\" + kUnicode + "\\ok.txt"), "ok");
    EXPECT_FALSE(dir.exists("out\\" + kUnicode + "\\tty"));
    EXPECT_FALSE(dir.exists("out\\" + kUnicode + "\\disk"));
}
