// Archives beyond zip on Windows: tar and its compressions (decoded on a thread of its own), 7z
// and cpio written by libarchive here, extracted with the same refusals as zip; what this build
// extracts.
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/windows/text_wide.h"
#include "platform/zip_archive.h"
#include "win_temp_dir.h"

using namespace platform;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

void craft(const std::string& path, int (*format)(archive*), int (*filter)(archive*), const Entries& entries) {
    archive* a = archive_write_new();
    format(a);
    if (filter) filter(a);
    archive_write_open_filename_w(a, win::widen(path).c_str());
    for (const auto& [name, body] : entries) {
        archive_entry* e = archive_entry_new();
        archive_entry_copy_pathname_w(e, win::widen(name).c_str());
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

struct Format {
    const char* ending;
    int (*format)(archive*);
    int (*filter)(archive*);
};
const Format kFormats[] = {
    {".tar", archive_write_set_format_pax_restricted, nullptr},
    {".tar.gz", archive_write_set_format_pax_restricted, archive_write_add_filter_gzip},
    {".tar.xz", archive_write_set_format_pax_restricted, archive_write_add_filter_xz},
    {".tar.bz2", archive_write_set_format_pax_restricted, archive_write_add_filter_bzip2},
    {".tar.zst", archive_write_set_format_pax_restricted, archive_write_add_filter_zstd},
    {".7z", archive_write_set_format_7zip, nullptr},
    {".cpio", archive_write_set_format_cpio_newc, nullptr},
};

}  // namespace

TEST(WinArchiveFormats, ExtractsExactlyAndRefusesNamesOutside) {
    const std::string big = std::string(3 << 20, 'q') + "end";
    for (const auto& f : kFormats) {
        WinTempDir dir;
        const std::string name = std::string("w") + f.ending;
        craft(dir.native(name), f.format, f.filter, {{"Work/notes.txt", "notes\r\n"}, {"Work/sub/big.bin", big}});
        auto listed = listArchive(dir.path(name));
        ASSERT_TRUE(listed) << f.ending;
        EXPECT_EQ(listed->size(), 2u) << f.ending;
        ZipOutcome out = extractArchive(dir.path(name), dir.path("dest"), uint64_t{1} << 30);
        ASSERT_TRUE(out.ok) << f.ending << " " << out.message;
        EXPECT_EQ(dir.read("dest\\Work\\notes.txt"), "notes\r\n");
        EXPECT_EQ(dir.read("dest\\Work\\sub\\big.bin"), big);

        const std::string bad = std::string("bad") + f.ending;
        craft(dir.native(bad), f.format, f.filter, {{"a/fine.txt", "ok"}, {"a/../../outside.txt", "bad"}});
        ZipOutcome up = extractArchive(dir.path(bad), dir.path("in\\dest"), uint64_t{1} << 30);
        EXPECT_FALSE(up.ok) << f.ending;
        EXPECT_FALSE(dir.exists("outside.txt")) << f.ending;
        EXPECT_FALSE(dir.exists("in\\dest")) << f.ending;

        ZipOutcome full = extractArchive(dir.path(name), dir.path("small"), 64 * 1024);
        EXPECT_FALSE(full.ok) << f.ending;
        EXPECT_NE(full.message.find("free on the destination volume"), std::string::npos) << full.message;
        EXPECT_FALSE(dir.exists("small")) << f.ending;
    }
}

TEST(WinArchiveFormats, ThisBuildOffersWhatItReads) {
    const std::vector<std::string> endings = extractableEndings();
    for (const char* e : {".zip", ".tar", ".tar.gz", ".tgz", ".gz", ".cpio", ".iso", ".rar", ".7z", ".tar.xz", ".tar.bz2",
                          ".tar.zst", ".xz", ".bz2", ".zst"})
        EXPECT_NE(std::find(endings.begin(), endings.end(), e), endings.end()) << e;
    // A compressed single file gives its own name without the ending.
    WinTempDir dir;
    craft(dir.native("x.txt.gz"), archive_write_set_format_raw, archive_write_add_filter_gzip, {{"data", "single"}});
    ZipOutcome out = extractArchive(dir.path("x.txt.gz"), dir.path("dest"), uint64_t{1} << 30);
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_TRUE(out.whole);
    EXPECT_EQ(dir.read("dest\\x.txt"), "single");
    dir.write("plain.gz", "not compressed at all");
    EXPECT_FALSE(extractArchive(dir.path("plain.gz"), dir.path("dest2"), uint64_t{1} << 30).ok);
    EXPECT_FALSE(dir.exists("dest2"));
}
