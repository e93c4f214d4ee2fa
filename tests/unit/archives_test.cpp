#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <fstream>
#include <vector>

#include "fs/archives.h"
#include "host/wire_values.h"
#include "fs/path_parts.h"
#include "platform/paths.h"
#include "platform/zip_archive.h"
#include "platform/zip_common.h"
#include "support/loop_volume.h"
#include "support/path_lists.h"
#include "support/recorder.h"
#include "support/temp_dir.h"
#include "support/zip_modes.h"
#include "support/waiting_pipe.h"
#include "util/json_read.h"

namespace fs = std::filesystem;

namespace {

// One job: its signals in order, the folder listed again shown as a "directory_listing" signal.
struct ArchiveRun {
    SignalRecorder rec;
    Relist relist = [this](const std::string& folder) { util::emit(rec.emitter, util::Signal::DirectoryListing, folder); };

    void compress(const std::vector<std::string>& sources, const std::string& destination = "") {
        finish(compressToZip(sources, destination, rec.emitter, relist));
    }
    void extract(const std::string& archive, const std::string& destination = "") {
        finish(extractZip(archive, destination, rec.emitter, relist));
    }
    void extractAsked(const std::string& archive, const std::string& destination, const std::string& answers) {
        finish(extractZipAsked(archive, destination, pasteDecisionsOf(answers), rec.emitter, relist));
    }
    void finish(std::thread job) {
        if (job.joinable()) job.join();
    }
    // "name:arg,arg" per signal, for comparing whole sequences.
    std::vector<std::string> seen() {
        std::vector<std::string> out;
        std::lock_guard lk(rec.mu);
        for (const auto& s : rec.got) {
            std::string line = s.name;
            for (size_t i = 0; i < s.args.size(); ++i) {
                line += i ? ',' : ':';
                line += s.args[i].is_string() ? s.args[i].get<std::string>() : s.args[i].dump();
            }
            out.push_back(line);
        }
        return out;
    }
    std::string failureToast() {
        std::lock_guard lk(rec.mu);
        return rec.got.size() > 1 ? rec.got[1].args[0].get<std::string>() : "";
    }
};

struct RawEntry {
    std::string name;
    std::string bytes;
    std::string linkTarget;  // a symbolic link when not empty
};

// A zip holding exactly the given entry names, as a hostile or foreign tool may write them.
void writeRawZip(const fs::path& zip, const std::vector<RawEntry>& entries) {
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    ASSERT_EQ(archive_write_open_filename(a, zip.c_str()), ARCHIVE_OK);
    for (const auto& r : entries) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, r.name.c_str());
        if (r.linkTarget.empty()) {
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_perm(e, 0644);
            archive_entry_set_size(e, static_cast<la_int64_t>(r.bytes.size()));
        } else {
            archive_entry_set_filetype(e, AE_IFLNK);
            archive_entry_set_perm(e, 0777);
            archive_entry_set_symlink(e, r.linkTarget.c_str());
        }
        ASSERT_EQ(archive_write_header(a, e), ARCHIVE_OK);
        if (!r.bytes.empty()) archive_write_data(a, r.bytes.data(), r.bytes.size());
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
}

// A zip of `entries` followed by one entry of `zeros` zero bytes named `big`: a thousandfold
// compression, as an archive bomb has.
void writeZeroZip(const fs::path& zip, const std::vector<RawEntry>& entries, const std::string& big, size_t zeros) {
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    ASSERT_EQ(archive_write_open_filename(a, zip.c_str()), ARCHIVE_OK);
    auto add = [a](const std::string& name, size_t size) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, name.c_str());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, static_cast<la_int64_t>(size));
        archive_write_header(a, e);
        archive_entry_free(e);
    };
    for (const auto& r : entries) {
        add(r.name, r.bytes.size());
        archive_write_data(a, r.bytes.data(), r.bytes.size());
    }
    add(big, zeros);
    const std::string chunk(1 << 20, '\0');
    for (size_t left = zeros; left > 0; left -= std::min(left, chunk.size()))
        archive_write_data(a, chunk.data(), std::min(left, chunk.size()));
    archive_write_close(a);
    archive_write_free(a);
}

// Rewrites every size the archive gives for the entry's uncompressed bytes (local header, data
// descriptor, central directory) to `declared`: an archive that lies about what it holds.
void declareSize(const fs::path& zip, const std::string& name, uint32_t declared) {
    std::string b;
    {
        std::ifstream in(zip, std::ios::binary);
        b.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto u16 = [&](size_t at) { return static_cast<size_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8); };
    auto put = [&](size_t at) { std::memcpy(&b[at], &declared, 4); };  // little-endian host
    int patched = 0;
    for (size_t at = b.find("PK\3\4"); at != std::string::npos; at = b.find("PK\3\4", at + 4)) {
        if (b.compare(at + 30, u16(at + 26), name) != 0) continue;
        put(at + 22);
        size_t descriptor = b.find("PK\7\x08", at + 30);
        if (descriptor != std::string::npos) put(descriptor + 12);
        ++patched;
    }
    for (size_t at = b.find("PK\1\2"); at != std::string::npos; at = b.find("PK\1\2", at + 4)) {
        if (b.compare(at + 46, u16(at + 28), name) != 0) continue;
        put(at + 24);
        ++patched;
    }
    ASSERT_EQ(patched, 2) << name;
    std::ofstream(zip, std::ios::binary | std::ios::trunc) << b;
}

const std::string kBinary("\x00\x01\xff\xfe zip\r\n\x00 end", 15);
const std::string kCompressing = "error_toast:Compressing\u2026";
const std::string kExtracting = "error_toast:Extracting\u2026";

}  // namespace

TEST(Archives, FirstLineTrimsAndCutsAtTheFirstBreak) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"  \r\n\t ", ""},
        {"one line", "one line"},
        {"\n\n  Access denied.\r\nAt line:1\n", "Access denied."},
        {"x  \nmore", "x  "},  // trimmed at both ends first, then cut
        {"first\rsecond", "first"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(firstLine(in), want) << in;
}

TEST(Archives, CompressesFilesAndFolderTreeAndExtractsTheSameBytes) {
    TempDir t;
    t.write("src/top.txt", "top level\n");
    t.write("src/tree/a.txt", "alpha");
    t.write("src/tree/deep/b.bin", kBinary);
    t.write("src/it's [1] $x \u2019q.txt", "odd name");
    t.write("src/tree/\u00e9t\u00e9.txt", "accents");
    fs::create_directories(t.path / "src/tree/empty");
    const fs::path src = t.path / "src";

    ArchiveRun pack;
    pack.compress(winList({src / "top.txt", src / "tree", src / "it's [1] $x \u2019q.txt"}));
    const std::string zip = win(src / "Archive.zip");
    EXPECT_EQ(pack.seen(), (std::vector<std::string>{kCompressing, "error_toast:Archive created: Archive.zip",
                                                      "archive_done:true," + zip, "directory_listing:" + win(src)}));
    ASSERT_TRUE(t.exists("src/Archive.zip"));

    ArchiveRun unpack;
    unpack.extract(zip);
    const std::string into = win(src / "Archive");
    EXPECT_EQ(unpack.seen(), (std::vector<std::string>{kExtracting, "error_toast:Extracted to Archive",
                                                        "archive_done:true," + into, "directory_listing:" + win(src)}));
    EXPECT_EQ(t.read("src/Archive/top.txt"), "top level\n");
    EXPECT_EQ(t.read("src/Archive/tree/a.txt"), "alpha");
    EXPECT_EQ(t.read("src/Archive/tree/deep/b.bin"), kBinary);
    EXPECT_EQ(t.read("src/Archive/tree/\u00e9t\u00e9.txt"), "accents");
    EXPECT_EQ(t.read("src/Archive/it's [1] $x \u2019q.txt"), "odd name");
    EXPECT_TRUE(fs::is_directory(t.path / "src/Archive/tree/empty"));
}

TEST(Archives, DefaultArchiveNamesAndTakenNames) {
    struct Case {
        std::vector<std::string> make;     // files and folders (trailing "/") present beforehand
        std::vector<std::string> sources;  // relative to the folder
        std::string destination;           // relative; "" for the default
        std::string want;                  // archive created, relative
    } cases[] = {
        {{"report.pdf"}, {"report.pdf"}, "", "report.zip"},
        {{"photos/"}, {"photos"}, "", "photos.zip"},
        {{"my.photos/"}, {"my.photos"}, "", "my.zip"},
        {{"a.txt", "b.txt"}, {"a.txt", "b.txt"}, "", "Archive.zip"},
        {{"a.txt", "a.zip", "a (2).zip"}, {"a.txt"}, "", "a (3).zip"},
        {{"a.txt", "out.zip"}, {"a.txt"}, "out.zip", "out (2).zip"},
        {{"a.txt"}, {"a.txt"}, "given.zip", "given.zip"},
    };
    for (const auto& c : cases) {
        TempDir t;
        for (const auto& m : c.make) {
            if (m.ends_with('/')) fs::create_directories(t.path / m);
            else t.write(m, "was here");
        }
        std::vector<fs::path> sources;
        for (const auto& s : c.sources) sources.push_back(t.path / s);
        ArchiveRun run;
        run.compress(winList(sources), c.destination.empty() ? "" : win(t.path / c.destination));
        const std::string archive = win(t.path / c.want);
        EXPECT_EQ(run.seen(), (std::vector<std::string>{kCompressing, "error_toast:Archive created: " + c.want,
                                                         "archive_done:true," + archive,
                                                         "directory_listing:" + win(t.path)}))
            << c.want;
        for (const auto& m : c.make) {
            if (!m.ends_with('/')) {
                EXPECT_EQ(t.read(m), "was here") << m;  // nothing taken is replaced
            }
        }
    }
}

// Lists that do not decode say the same before they get here (path_list_args_test.cpp).
TEST(Archives, EmptySourceListOnlyToasts) {
    ArchiveRun run;
    run.compress({});
    EXPECT_EQ(run.seen(), std::vector<std::string>{"error_toast:Nothing to compress"});
}

TEST(Archives, MissingSourceFailsWithoutListing) {
    TempDir t;
    ArchiveRun run;
    run.compress(winList({t.path / "gone.txt"}));
    EXPECT_EQ(run.seen(),
              (std::vector<std::string>{
                  kCompressing,
                  "error_toast:Compress failed: The path '" + win(t.path / "gone.txt") +
                      "' either does not exist or is not a valid file system path.",
                  "archive_done:false," + win(t.path / "gone.zip")}));
}

TEST(Archives, OnlyZipExtensionsAreExtracted) {
    TempDir t;
    writeRawZip(t.path / "b.ZIP", {{"inner.txt", "inside", ""}});
    t.write("b.rar", "rar");
    ArchiveRun rar;
    rar.extract(win(t.path / "b.rar"));
    EXPECT_EQ(rar.seen(), std::vector<std::string>{"error_toast:Not a zip file"});

    ArchiveRun zip;
    zip.extract(win(t.path / "b.ZIP"));
    EXPECT_EQ(zip.seen(), (std::vector<std::string>{kExtracting, "error_toast:Extracted to b",
                                                     "archive_done:true," + win(t.path / "b"),
                                                     "directory_listing:" + win(t.path)}));
    EXPECT_EQ(t.read("b/inner.txt"), "inside");
}

TEST(Archives, ExtractMergesIntoExistingFolderAndOverwrites) {
    TempDir t;
    writeRawZip(t.path / "b.zip", {{"same.txt", "new", ""}, {"sub/added.txt", "added", ""}});
    t.write("b/same.txt", "old contents, longer");
    t.write("b/kept.txt", "kept");
    ArchiveRun run;
    run.extract(win(t.path / "b.zip"));
    EXPECT_EQ(run.seen().at(2), "archive_done:true," + win(t.path / "b"));
    EXPECT_EQ(t.read("b/same.txt"), "new");
    EXPECT_EQ(t.read("b/sub/added.txt"), "added");
    EXPECT_EQ(t.read("b/kept.txt"), "kept");
}

TEST(Archives, DamagedOrMissingArchiveFails) {
    TempDir t;
    t.write("junk.zip", "PK\x03\x04 this is not really a zip archive at all");
    for (const std::string name : {"junk.zip", "absent.zip"}) {
        ArchiveRun run;
        run.extract(win(t.path / name));
        auto seen = run.seen();
        ASSERT_EQ(seen.size(), 3u) << name;
        EXPECT_EQ(seen[0], kExtracting);
        EXPECT_TRUE(run.failureToast().starts_with("Extract failed: ")) << run.failureToast();
        EXPECT_GT(run.failureToast().size(), std::string("Extract failed: ").size()) << name;
        EXPECT_EQ(run.failureToast().find('\n'), std::string::npos);
        EXPECT_EQ(seen[2], "archive_done:false," + win(t.path / fs::path(name).stem()));
    }
}

TEST(Archives, EntriesNeverLandOutsideTheDestination) {
    TempDir t;
    fs::create_directories(t.path / "box");
    fs::create_directories(t.path / "outside");
    const std::string outside = (t.path / "outside").string();
    const std::vector<RawEntry> hostile[] = {
        {{"ok.txt", "fine", ""}, {"../evil", "escaped", ""}},
        {{"..\\evil", "escaped", ""}},
        {{"sub/../../evil", "escaped", ""}},
        {{outside + "/evil", "escaped", ""}},
        {{"link", "", outside}, {"link/evil", "escaped", ""}},
        // A folder entry where the archive made a link: its mode and time would go to the target.
        {{"link", "", outside}, {"link/", "", ""}},
        // A link where the archive made a folder, then a file below it.
        {{"d/", "", ""}, {"d", "", outside}, {"d/evil", "escaped", ""}},
    };
    fs::permissions(outside, fs::perms::owner_all);
    for (size_t i = 0; i < std::size(hostile); ++i) {
        const std::string base = std::string("h") + std::to_string(i);
        fs::path zip = t.path / "box" / (base + ".zip");
        writeRawZip(zip, hostile[i]);
        ArchiveRun run;
        run.extract(win(zip));
        auto seen = run.seen();
        ASSERT_EQ(seen.size(), 3u) << i;
        EXPECT_TRUE(run.failureToast().starts_with("Extract failed: ")) << i << run.failureToast();
        EXPECT_EQ(seen[2], std::string("archive_done:false,") + win(t.path / "box" / base)) << i;
        EXPECT_FALSE(fs::exists(t.path / "evil")) << i;
        EXPECT_FALSE(fs::exists(t.path / "box/evil")) << i;
        EXPECT_TRUE(fs::is_empty(t.path / "outside")) << i;
        EXPECT_EQ(fs::status(outside).permissions(), fs::perms::owner_all) << i;
    }
}

// What an extraction checks before each entry, on a tree that holds a link among folders: every
// folder is looked at once, and nothing is written through the link or turns a folder into one.
TEST(Archives, EntriesAreCheckedForLinksOnTheirWayOnce) {
    TempDir t;
    fs::create_directories(t.path / "root/real/deeper");
    fs::create_directories(t.path / "elsewhere");
    fs::create_symlink(t.path / "elsewhere", t.path / "root/link");
    const std::string root = (t.path / "root").string();
    struct Case {
        const char* name;
        bool folder;
        bool written;  // false: refused
    };
    const Case cases[] = {
        {"real/deeper/a.txt", false, true}, {"real/new/b.txt", false, true}, {"real/", true, true},
        {"link/a.txt", false, false},       {"link/", true, false},          {"link", false, true},
        {"real", false, false},             {"real/deeper/x/y", false, true},
    };
    platform::zip::Made made;
    for (const Case& c : cases) EXPECT_EQ(made.before(root, c.name, c.folder), c.written) << c.name;
    EXPECT_EQ(made.created, (std::vector<std::string>{root + "/real/deeper/a.txt", root + "/real/new", root + "/real/deeper/x"}));
    EXPECT_TRUE(made.folders.count(root + "/real/deeper"));
    EXPECT_TRUE(made.reachable(root, "real/deeper/a.txt"));
    EXPECT_FALSE(made.reachable(root, "link/a.txt"));
    EXPECT_TRUE(made.reachable(root, "link"));
}

TEST(Archives, ItemsThatAreNeitherFileNorFolderFailBeforeAnyArchiveExists) {
    TempDir t;
    t.write("a.txt", "a");
    WaitingPipe pipe(t.path / "pipe");
    fs::create_symlink("/dev/null", t.path / "null-link");
    const std::pair<std::vector<fs::path>, std::string> cases[] = {
        {{t.path / "pipe"}, "pipe"},
        {{t.path / "a.txt", t.path / "pipe"}, "pipe"},
        {{t.path / "null-link"}, "null-link"},
    };
    for (const auto& [sources, bad] : cases) {
        ArchiveRun run;
        run.compress(winList(sources), win(t.path / "out.zip"));
        EXPECT_EQ(run.seen(), (std::vector<std::string>{
                                  kCompressing, "error_toast:Compress failed: " + win(t.path / bad) + ": not a file or folder",
                                  "archive_done:false," + win(t.path / "out.zip")}))
            << bad;
        EXPECT_FALSE(t.exists("out.zip")) << bad;
    }
}

TEST(Archives, PipesInsideFoldersAreLeftOut) {
    TempDir t;
    t.write("box/a.txt", "a");
    WaitingPipe pipe(t.path / "box/pipe");
    ArchiveRun pack;
    pack.compress(winList({t.path / "box"}));
    EXPECT_EQ(pack.seen().at(1), "error_toast:Archive created: box.zip");
    fs::remove(t.path / "box/a.txt");
    ArchiveRun unpack;
    unpack.extract(win(t.path / "box.zip"), win(t.path / "out"));
    EXPECT_EQ(t.read("out/box/a.txt"), "a");
    EXPECT_FALSE(fs::exists(fs::symlink_status(t.path / "out/box/pipe")));
}

TEST(Archives, AnArchiveThatIsAPipeIsNotRead) {
    TempDir t;
    WaitingPipe pipe(t.path / "p.zip");
    ArchiveRun run;
    run.extract(win(t.path / "p.zip"));
    EXPECT_EQ(run.seen(), (std::vector<std::string>{
                              kExtracting, "error_toast:Extract failed: " + win(t.path / "p.zip") + ": not a regular file",
                              "archive_done:false," + win(t.path / "p")}));
    EXPECT_FALSE(t.exists("p"));
}

TEST(Archives, DeclaredContentsBeyondTheFreeSpaceAreRefusedBeforeWriting) {
    TempDir t;
    writeZeroZip(t.path / "bomb.zip", {{"small.txt", "small", ""}}, "zeros.bin", size_t{64} << 20);
    ASSERT_LT(fs::file_size(t.path / "bomb.zip"), size_t{1} << 20);
    auto out = platform::extractZip(t.at("bomb.zip"), t.at("into"), uint64_t{16} << 20);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message, win(t.path / "bomb.zip") + ": the contents need more than the 16.0 MB free on the destination volume");
    EXPECT_FALSE(t.exists("into"));

    out = platform::extractZip(t.at("bomb.zip"), t.at("into"), uint64_t{80} << 20);
    EXPECT_TRUE(out.ok) << out.message;
    EXPECT_EQ(fs::file_size(t.path / "into/zeros.bin"), size_t{64} << 20);
}

TEST(Archives, AnEntryYieldingMoreThanItDeclaresStopsTheJobAndItsFilesGo) {
    TempDir t;
    writeZeroZip(t.path / "lie.zip", {{"sub/new.txt", "new", ""}, {"old.txt", "replaced", ""}}, "big.bin", size_t{4} << 20);
    declareSize(t.path / "lie.zip", "big.bin", 1000);
    // Into a folder that exists: what the job created goes, what was there stays.
    t.write("into/old.txt", "was here");
    t.write("into/kept.txt", "kept");
    auto out = platform::extractZip(t.at("lie.zip"), t.at("into"), UINT64_MAX);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message, win(t.path / "lie.zip") +
                               ": big.bin holds more data than the archive declares (what the extraction had written "
                               "was removed; 1 existing file had already been overwritten)");
    EXPECT_EQ(t.read("into/kept.txt"), "kept");
    EXPECT_EQ(t.read("into/old.txt"), "replaced");
    EXPECT_FALSE(t.exists("into/sub"));
    EXPECT_FALSE(t.exists("into/big.bin"));

    // Through the page's job, into a new folder: the folder goes as well.
    ArchiveRun run;
    run.extract(win(t.path / "lie.zip"));
    EXPECT_EQ(run.seen(), (std::vector<std::string>{kExtracting,
                                                     "error_toast:Extract failed: " + win(t.path / "lie.zip") +
                                                         ": big.bin holds more data than the archive declares (what the "
                                                         "extraction had written was removed)",
                                                     "archive_done:false," + win(t.path / "lie")}));
    EXPECT_FALSE(t.exists("lie"));
}

TEST(Archives, ABombIsRefusedOnASmallVolume) {
    LoopVolume vol;
    if (!vol.ok) GTEST_SKIP() << "needs root, mkfs.ext4 and loop devices";
    TempDir t;
    writeZeroZip(t.path / "bomb.zip", {}, "zeros.bin", size_t{64} << 20);
    fs::copy_file(t.path / "bomb.zip", vol.mountPoint / "bomb.zip");
    ArchiveRun run;
    run.extract(win(vol.mountPoint / "bomb.zip"));
    auto seen = run.seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[1].starts_with("error_toast:Extract failed: " + win(vol.mountPoint / "bomb.zip") +
                                    ": the contents need more than the "))
        << seen[1];
    EXPECT_TRUE(seen[1].ends_with(" MB free on the destination volume")) << seen[1];
    EXPECT_EQ(seen[2], "archive_done:false," + win(vol.mountPoint / "bomb"));
    EXPECT_FALSE(fs::exists(vol.mountPoint / "bomb"));
}

namespace {

// The conflict list as (source, is_dir, target_is_dir) lines.
std::vector<std::string> conflictLines(const std::string& json) {
    std::vector<std::string> out;
    for (const auto& c : util::parseJson(json)) {
        out.push_back(c.at("source").get<std::string>() + (c.at("is_dir").get<bool>() ? " dir" : " file") + " onto " +
                      (c.at("target_is_dir").get<bool>() ? "dir" : "file"));
        EXPECT_EQ(c.at("name"), c.at("source"));
    }
    return out;
}

// A folder `work` holding what an earlier extraction of work.zip (one top folder "Work") left,
// one file since edited by the user.
struct ReExtract {
    TempDir t;
    std::string zip = win(t.path / "work.zip");
    ReExtract() {
        writeRawZip(t.path / "work.zip", {{"Work/", "", ""},
                                          {"Work/notes.txt", "as shipped", ""},
                                          {"Work/plan.txt", "plan", ""},
                                          {"Work/sub/deep.txt", "deep", ""},
                                          {"Work/new.txt", "new", ""}});
        t.write("Work/notes.txt", "edited by the user");
        t.write("Work/plan.txt", "my plan");
        t.write("Work/sub", "a file where the archive has a folder");
        t.write("Work/mine.txt", "mine");
    }
};

}  // namespace

TEST(ArchiveConflicts, ListsWhatWouldMeetExistingItemsBelowMergedFolders) {
    ReExtract r;
    const std::vector<std::string> want = {"Work\\notes.txt file onto file", "Work\\plan.txt file onto file",
                                           "Work\\sub dir onto file"};
    EXPECT_EQ(conflictLines(archiveConflicts(r.zip, "")), want);
    const auto first = util::parseJson(archiveConflicts(r.zip, "")).at(0);
    EXPECT_EQ(first.at("size"), 10);
    EXPECT_EQ(first.at("target_size"), 18);
    // Into a given folder: the archive's top folder is the item there.
    r.t.write("else/Work", "a file named like the folder");
    EXPECT_EQ(conflictLines(archiveConflicts(r.zip, win(r.t.path / "else"))), std::vector<std::string>{"Work dir onto file"});
    EXPECT_EQ(conflictLines(archiveConflicts(r.zip, win(r.t.path / "nowhere"))), std::vector<std::string>{});

    // Several top items go into a new folder of their own: nothing is in the way.
    writeRawZip(r.t.path / "loose.zip", {{"mine.txt", "x", ""}, {"Work/notes.txt", "x", ""}});
    r.t.write("loose/mine.txt", "taken");
    EXPECT_EQ(archiveConflicts(win(r.t.path / "loose.zip"), ""), "[]");
    EXPECT_EQ(conflictLines(archiveConflicts(win(r.t.path / "loose.zip"), win(r.t.path / "Work"))),
              std::vector<std::string>{"mine.txt file onto file"});
    for (const std::string bad : {"absent.zip", "work.rar"}) EXPECT_EQ(archiveConflicts(win(r.t.path / bad), ""), "[]");
}

TEST(ArchiveConflicts, EachAnswerIsObeyedAndNothingIsReplacedUnasked) {
    struct Case {
        std::string answers;
        std::string notes, plan;  // Work/notes.txt and Work/plan.txt afterwards
        std::vector<std::string> present, absent;
    } cases[] = {
        {R"({"Work\\notes.txt":"skip","Work\\plan.txt":"skip","Work\\sub":"skip"})", "edited by the user", "my plan",
         {}, {"Work/notes (2).txt", "Work/sub (2)"}},
        {R"({"Work\\notes.txt":"replace","Work\\plan.txt":"skip","Work\\sub":"replace"})", "as shipped", "my plan",
         {"Work/sub/deep.txt"}, {"Work/notes (2).txt"}},
        {R"({"Work\\notes.txt":"keep_both","Work\\plan.txt":"replace","Work\\sub":"keep_both"})", "edited by the user",
         "plan", {"Work/notes (2).txt", "Work/sub (2)/deep.txt"}, {}},
        // No answers (the items were taken after the question): both are kept.
        {"{}", "edited by the user", "my plan", {"Work/notes (2).txt", "Work/plan (2).txt", "Work/sub (2)/deep.txt"}, {}},
    };
    for (const auto& c : cases) {
        ReExtract r;
        ArchiveRun run;
        run.extractAsked(r.zip, "", c.answers);
        EXPECT_EQ(run.seen(), (std::vector<std::string>{kExtracting, "error_toast:Extracted to " + lastElement(win(r.t.path)),
                                                         "archive_done:true," + win(r.t.path),
                                                         "directory_listing:" + win(r.t.path)}))
            << c.answers;
        EXPECT_EQ(r.t.read("Work/notes.txt"), c.notes) << c.answers;
        EXPECT_EQ(r.t.read("Work/plan.txt"), c.plan) << c.answers;
        EXPECT_EQ(r.t.read("Work/new.txt"), "new") << c.answers;
        EXPECT_EQ(r.t.read("Work/mine.txt"), "mine") << c.answers;
        for (const auto& p : c.present) EXPECT_TRUE(r.t.exists(p)) << c.answers << " " << p;
        for (const auto& p : c.absent) EXPECT_FALSE(r.t.exists(p)) << c.answers << " " << p;
        if (c.notes == "as shipped") EXPECT_TRUE(fs::is_directory(r.t.path / "Work/sub"));
        else EXPECT_EQ(r.t.read("Work/sub"), "a file where the archive has a folder") << c.answers;
        for (const auto& e : fs::directory_iterator(r.t.path))
            EXPECT_FALSE(e.path().filename().string().starts_with(".oskeli")) << e.path();  // staging gone
    }
}

TEST(ArchiveConflicts, AnItemThatAppearsAfterTheQuestionIsNotOverwritten) {
    TempDir t;
    writeRawZip(t.path / "pack.zip", {{"pack/a.txt", "from the archive", ""}, {"pack/b.txt", "b", ""}});
    const std::string zip = win(t.path / "pack.zip");
    fs::create_directories(t.path / "pack");
    ASSERT_EQ(archiveConflicts(zip, ""), "[]");
    t.write("pack/a.txt", "written meanwhile");
    ArchiveRun run;
    run.extractAsked(zip, "", "{}");
    EXPECT_EQ(run.seen().at(2), "archive_done:true," + win(t.path));
    EXPECT_EQ(t.read("pack/a.txt"), "written meanwhile");
    EXPECT_EQ(t.read("pack/a (2).txt"), "from the archive");
    EXPECT_EQ(t.read("pack/b.txt"), "b");
}

TEST(ArchiveConflicts, ExtractHereKeepsOneTopFolderAndGivesLooseItemsAFolderOfTheirOwn) {
    TempDir t;
    writeRawZip(t.path / "Work.zip", {{"Work/a.txt", "a", ""}, {"Work/sub/b.txt", "b", ""}});
    writeRawZip(t.path / "my.photos.zip", {{"one.jpg", "1", ""}, {"two/x.jpg", "2", ""}});
    writeRawZip(t.path / "single.zip", {{"single.txt", "s", ""}});
    struct Case {
        std::string archive, folder, check;  // folder: where archive_done says the items went
    } cases[] = {
        {"Work.zip", "", "Work/sub/b.txt"},
        {"my.photos.zip", "my.photos", "my.photos/two/x.jpg"},
        {"my.photos.zip", "my.photos (2)", "my.photos (2)/one.jpg"},
        {"single.zip", "single", "single/single.txt"},
    };
    for (const auto& c : cases) {
        ArchiveRun run;
        run.extractAsked(win(t.path / c.archive), "", "{}");
        const std::string into = c.folder.empty() ? win(t.path) : win(t.path / c.folder);
        EXPECT_EQ(run.seen(), (std::vector<std::string>{kExtracting, "error_toast:Extracted to " + lastElement(into),
                                                         "archive_done:true," + into, "directory_listing:" + win(t.path)}))
            << c.folder;
        EXPECT_TRUE(t.exists(c.check)) << c.check;
    }
    EXPECT_FALSE(t.exists("Work/Work"));
    EXPECT_FALSE(t.exists("my.photos (3)"));

    ArchiveRun bad;
    bad.extractAsked(win(t.path / "Work.zip"), "", "[\"not answers\"]");
    EXPECT_EQ(bad.seen(), std::vector<std::string>{});
    ArchiveRun rar;
    rar.extractAsked(win(t.path / "x.txt"), "", "{}");
    EXPECT_EQ(rar.seen(), std::vector<std::string>{"error_toast:Not an archive"});
}

TEST(ArchiveConflicts, AFailedExtractionLeavesTheDestinationAsItWas) {
    TempDir t;
    writeZeroZip(t.path / "lie.zip", {{"lie/old.txt", "replaced", ""}}, "lie/big.bin", size_t{1} << 20);
    declareSize(t.path / "lie.zip", "lie/big.bin", 1000);
    t.write("lie/old.txt", "was here");
    ArchiveRun run;
    run.extractAsked(win(t.path / "lie.zip"), "", R"({"lie\\old.txt":"replace"})");
    EXPECT_EQ(run.seen().at(2), "archive_done:false," + win(t.path));
    EXPECT_TRUE(run.failureToast().starts_with("Extract failed: ")) << run.failureToast();
    EXPECT_EQ(t.read("lie/old.txt"), "was here");
    EXPECT_FALSE(t.exists("lie/big.bin"));
    size_t items = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(t.path)) ++items;
    EXPECT_EQ(items, 2u);  // the archive and the folder: no staging left behind
}

TEST(Archives, DeviceEntriesAreNeverMadeAndAreCounted) {
    TempDir t;
    writeRawZip(t.path / "nodes.zip", {{"nodes/ok.txt", "ok", ""},
                                       {"nodes/tty", "", ""},
                                       {"nodes/disk", "", ""},
                                       {"nodes/fifo", "", ""}});
    ASSERT_EQ(setZipEntryMode(t.path / "nodes.zip", "nodes/tty", 0020666), 1);   // character device
    ASSERT_EQ(setZipEntryMode(t.path / "nodes.zip", "nodes/disk", 0060660), 1);  // block device
    ASSERT_EQ(setZipEntryMode(t.path / "nodes.zip", "nodes/fifo", 0010644), 1);  // named pipe

    auto listed = platform::listZip(t.at("nodes.zip"));
    ASSERT_TRUE(listed);
    std::vector<std::string> names;
    for (const auto& e : *listed) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"nodes/ok.txt", "nodes/fifo"}));

    auto out = platform::extractZip(t.at("nodes.zip"), t.at("direct"), UINT64_MAX);
    EXPECT_TRUE(out.ok) << out.message;
    EXPECT_EQ(out.skipped, 2);
    EXPECT_EQ(t.read("direct/nodes/ok.txt"), "ok");
    for (const std::string n : {"tty", "disk"}) EXPECT_FALSE(fs::exists(fs::symlink_status(t.path / "direct/nodes" / n))) << n;
    // libarchive itself reads a pipe entry as a file of its stored bytes: never a pipe.
    EXPECT_EQ(fs::symlink_status(t.path / "direct/nodes/fifo").type(), fs::file_type::regular);

    // Both page jobs tell the page how many were left out.
    ArchiveRun asked;
    asked.extractAsked(win(t.path / "nodes.zip"), "", "{}");
    EXPECT_EQ(asked.seen().at(2), "archive_done:true," + win(t.path) + ",2");
    ArchiveRun plain;
    plain.extract(win(t.path / "nodes.zip"));
    EXPECT_EQ(plain.seen().at(2), "archive_done:true," + win(t.path / "nodes") + ",2");
    for (const std::string n : {"nodes/tty", "nodes/disk", "nodes/nodes/tty", "nodes/nodes/disk"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(t.path / n))) << n;
    EXPECT_EQ(t.read("nodes/ok.txt"), "ok");
}
