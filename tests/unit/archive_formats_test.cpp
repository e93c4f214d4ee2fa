#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fs/archives.h"
#include "host/wire_values.h"
#include "platform/zip_archive.h"
#include "platform/zip_common.h"
#include "platform/zip_directory.h"
#include "support/raw_zip.h"
#include "support/path_lists.h"
#include "support/recorder.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "util/json_read.h"

namespace fs = std::filesystem;

namespace {

// The tree every fixture holds, with a name outside ASCII and an empty folder.
const std::vector<std::pair<std::string, std::string>> kFiles = {
    {"Work/notes.txt", std::string("first line\r\n\0second", 19)},
    {"Work/sub/deep.bin", std::string(70000, 'x') + "end"},
    {"Work/\xc3\xbcml\xc3\xa4ut.txt", "umlaut"},
};

void writeTree(const TempDir& t, const std::string& under) {
    for (const auto& [name, bytes] : kFiles) t.write(under + "/" + name, bytes);
    fs::create_directories(t.entry(under + "/Work/empty"));
}

// Runs a shell command line in `folder` (fixtures are made by the real tools).
void shellIn(const fs::path& folder, const std::string& command) {
    runProgram({"sh", "-c", "cd '" + folder.string() + "' && (" + command + ") >/dev/null 2>&1"});
}

bool hasTool(const std::string& name) {
    return !runProgram({"sh", "-c", "command -v " + name}).empty();
}

// The tree packed by the tool's command into "out/<archive>", alone in that folder.
bool packTree(const TempDir& t, const std::string& command, const std::string& archive) {
    writeTree(t, "src");
    shellIn(t.path / "src", command);
    if (!t.exists(archive)) return false;
    fs::create_directories(t.entry("out"));
    fs::rename(t.entry(archive), t.entry("out/" + archive));
    return true;
}

struct Job {
    SignalRecorder rec;
    std::vector<std::string> relisted;
    void extract(const std::string& archive, const std::string& destination = "", const std::string& answers = "{}") {
        std::thread job = extractZipAsked(archive, destination, pasteDecisionsOf(answers), rec.emitter,
                                          [this](const std::string& f) { relisted.push_back(f); });
        if (job.joinable()) job.join();
    }
    // The last signal: "archive_done" with its arguments, or the toast when no job started.
    std::string last() {
        auto got = rec.snapshot();
        if (got.empty()) return "";
        return got.back().name + ":" + util::dumpJson(got.back().args);
    }
};

// An archive of `format` holding exactly the given entries, as a hostile tool may write them.
struct RawEntry {
    std::string name;
    int type = AE_IFREG;
    std::string bytes{};   // a file's content
    std::string target{};  // a symbolic or hard link's target
};

void writeRaw(const fs::path& path, int (*format)(archive*), int (*filter)(archive*), const std::vector<RawEntry>& entries) {
    fs::create_directories(path.parent_path());
    archive* a = archive_write_new();
    format(a);
    if (filter) filter(a);
    ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
    for (const auto& r : entries) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, r.name.c_str());
        archive_entry_set_perm(e, 0644);
        if (r.type == AE_IFLNK) {
            archive_entry_set_filetype(e, AE_IFLNK);
            archive_entry_set_symlink(e, r.target.c_str());
        } else if (!r.target.empty()) {
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_hardlink(e, r.target.c_str());
        } else {
            archive_entry_set_filetype(e, static_cast<unsigned>(r.type));
            archive_entry_set_size(e, static_cast<la_int64_t>(r.bytes.size()));
        }
        archive_write_header(a, e);
        if (!r.bytes.empty()) archive_write_data(a, r.bytes.data(), r.bytes.size());
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
}

// Every item below `root`, "/" between parts, folders ending in "/".
std::vector<std::string> itemsBelow(const fs::path& root) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it) {
        std::string rel = fs::relative(it->path(), root).generic_string();
        out.push_back(it->is_directory() && !it->is_symlink() ? rel + "/" : rel);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(ArchiveFormats, EveryFormatMadeByItsOwnToolExtractsTheSameTree) {
    struct Case {
        const char* archive;
        const char* tool;
        const char* command;  // run in the folder that holds "Work"
    };
    const Case cases[] = {
        {"w.tar", "tar", "tar cf ../w.tar Work"},
        {"w.tar.gz", "gzip", "tar czf ../w.tar.gz Work"},
        {"w.tgz", "gzip", "tar czf ../w.tgz Work"},
        {"w.tar.bz2", "bzip2", "tar cjf ../w.tar.bz2 Work"},
        {"w.tar.xz", "xz", "tar cJf ../w.tar.xz Work"},
        {"w.tar.zst", "zstd", "tar --zstd -cf ../w.tar.zst Work"},
        {"w.7z", "7z", "7z a ../w.7z Work"},
        {"w.cpio", "cpio", "find Work | cpio -o -H newc > ../w.cpio"},
        {"w.iso", "genisoimage", "genisoimage -R -J -o ../w.iso ."},
        {"w.zip", "zip", "zip -r ../w.zip Work"},
        // Made of "." as many tar users do: every name starts with "./".
        {"dot.tar.gz", "gzip", "tar czf ../dot.tar.gz ."},
    };
    for (const auto& c : cases) {
        if (!hasTool(c.tool)) {
            ADD_FAILURE() << c.tool << " is missing (scripts/setup installs it)";
            continue;
        }
        TempDir t;
        ASSERT_TRUE(packTree(t, c.command, c.archive)) << c.command;

        auto listed = platform::listArchive(t.at(std::string("out/") + c.archive));
        ASSERT_TRUE(listed) << c.archive;
        EXPECT_TRUE(std::any_of(listed->begin(), listed->end(), [](const auto& e) { return e.name == "Work/sub/deep.bin" && e.size == 70003; }))
            << c.archive;

        Job job;
        job.extract(win(t.path / "out" / c.archive));
        // One top folder: it goes beside the archive.
        EXPECT_EQ(job.last(), "archive_done:" + util::dumpJson(util::Json::array({true, win(t.path / "out")}))) << c.archive;
        for (const auto& [name, bytes] : kFiles) EXPECT_EQ(t.read("out/" + name), bytes) << c.archive << " " << name;
        EXPECT_TRUE(fs::is_directory(t.entry("out/Work/empty"))) << c.archive;
        EXPECT_EQ(itemsBelow(t.path / "out").size(), 7u) << c.archive;  // the tree, the archive, nothing else
    }
}

TEST(ArchiveFormats, ACompressedSingleFileGivesTheFileBesideIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"x.txt.gz", "gzip -k x.txt"}, {"x.txt.bz2", "bzip2 -k x.txt"}, {"x.txt.xz", "xz -k x.txt"},
        {"x.txt.zst", "zstd -q x.txt"}};
    const std::string content = std::string("single\0file\n", 12) + std::string(5000, 'y');
    for (const auto& [archive, command] : cases) {
        TempDir t;
        t.write("x.txt", content);
        shellIn(t.path, command);
        ASSERT_TRUE(t.exists(archive)) << command;
        fs::create_directories(t.entry("out"));
        fs::rename(t.entry(archive), t.entry(std::string("out/") + archive));

        auto listed = platform::listArchive(t.at(std::string("out/") + archive));
        ASSERT_TRUE(listed) << archive;
        ASSERT_EQ(listed->size(), 1u) << archive;
        EXPECT_EQ((*listed)[0].name, "x.txt");
        EXPECT_TRUE((*listed)[0].whole);

        Job job;
        job.extract(win(t.path / "out" / archive));
        EXPECT_EQ(t.read("out/x.txt"), content) << archive;
        EXPECT_EQ(itemsBelow(t.path / "out"), (std::vector<std::string>{"x.txt", archive})) << archive;

        // A second time the name is taken: the paste's question, then its answer.
        EXPECT_EQ(util::parseJson(archiveConflicts(win(t.path / "out" / archive), "")).size(), 1u) << archive;
        Job again;
        again.extract(win(t.path / "out" / archive), "", R"({"x.txt":"keep_both"})");
        EXPECT_EQ(t.read("out/x (2).txt"), content) << archive;
    }
}

TEST(ArchiveFormats, WhatIsNoArchiveFailsAndWritesNothing) {
    TempDir t;
    t.write("plain.gz", "just some text, no gzip at all");
    t.write("short.tar.xz", "\xfd" "7zXZ");
    t.write("notes.txt", "text");
    for (const char* name : {"plain.gz", "short.tar.xz"}) {
        EXPECT_FALSE(platform::listArchive(t.at(name))) << name;
        auto out = platform::extractArchive(t.at(name), t.at("into"), UINT64_MAX);
        EXPECT_FALSE(out.ok) << name;
        EXPECT_FALSE(t.exists("into")) << name;
        Job job;
        job.extract(win(t.path / name));
        EXPECT_EQ(job.last().rfind("archive_done:[false", 0), 0u) << job.last();
    }
    EXPECT_EQ(itemsBelow(t.path), (std::vector<std::string>{"notes.txt", "plain.gz", "short.tar.xz"}));
    // An ending nobody extracts starts nothing.
    Job txt;
    txt.extract(win(t.path / "notes.txt"));
    EXPECT_EQ(txt.last(), "error_toast:[\"Not an archive\"]");
    EXPECT_FALSE(extractable("C:\\x\\notes.txt"));
    for (const char* name : {"a.7z", "a.TAR.GZ", "a.tgz", "a.tar.bz2", "a.tar.xz", "a.tar.zst", "a.txt.gz", "a.rar",
                             "a.iso", "a.cpio", "a.zip"})
        EXPECT_TRUE(extractable(std::string("C:\\x\\") + name)) << name;
    EXPECT_EQ(extractFolderName("C:\\x\\work.tar.gz"), "work");
    EXPECT_EQ(extractFolderName("C:\\x\\work.7z"), "work");
}

// The zip rules for every format: nothing outside the destination, no device node, no link on
// the way, sizes within the space left.
TEST(ArchiveFormats, HostileEntriesAreRefusedInEveryFormat) {
    struct Format {
        const char* ending;
        int (*format)(archive*);
        int (*filter)(archive*);
    };
    const Format formats[] = {
        {".tar.gz", archive_write_set_format_pax_restricted, archive_write_add_filter_gzip},
        {".tar.zst", archive_write_set_format_gnutar, archive_write_add_filter_zstd},
        {".cpio", archive_write_set_format_cpio_newc, nullptr},
        {".7z", archive_write_set_format_7zip, nullptr},
    };
    struct Case {
        const char* what;
        std::vector<RawEntry> entries;
        bool links;  // needs a format that stores links
    };
    const Case cases[] = {
        {"dot-dot", {{"a/ok.txt", AE_IFREG, "ok"}, {"a/../../outside/evil.txt", AE_IFREG, "evil"}}, false},
        {"absolute", {{"a/ok.txt", AE_IFREG, "ok"}, {(fs::temp_directory_path() / "oskeli-abs-evil").string(), AE_IFREG, "evil"}}, false},
        {"through a link", {{"a/out", AE_IFLNK, "", "../../outside"}, {"a/out/evil.txt", AE_IFREG, "evil"}}, true},
        {"hard link out", {{"a/ok.txt", AE_IFREG, "ok"}, {"a/hl", AE_IFREG, "", "../../outside/secret"}}, true},
        {"hard link through a link", {{"a/out", AE_IFLNK, "", "../../outside"}, {"a/hl", AE_IFREG, "", "a/out/secret"}}, true},
    };
    for (const auto& f : formats) {
        for (const auto& c : cases) {
            // libarchive's 7z and cpio writers store no links (cpio names hard links by inode only).
            if (c.links && std::string(f.ending) != ".tar.gz" && std::string(f.ending) != ".tar.zst") continue;
            TempDir t;
            t.write("outside/secret", "secret");
            const std::string name = std::string("hostile") + f.ending;
            writeRaw(t.path / "in" / name, f.format, f.filter, c.entries);
            auto out = platform::extractArchive(t.at("in/" + name), t.at("in/dest"), UINT64_MAX);
            EXPECT_FALSE(out.ok) << f.ending << " " << c.what;
            EXPECT_EQ(itemsBelow(t.path / "outside"), std::vector<std::string>{"secret"}) << f.ending << " " << c.what;
            EXPECT_EQ(t.read("outside/secret"), "secret");
            EXPECT_FALSE(t.exists("in/dest")) << f.ending << " " << c.what;  // what it made is gone
            EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "oskeli-abs-evil"));
        }
        // Devices and pipes are never made, only counted.
        TempDir t;
        const std::string name = std::string("nodes") + f.ending;
        writeRaw(t.path / name, f.format, f.filter,
                 {{"n/ok.txt", AE_IFREG, "ok"}, {"n/tty", AE_IFCHR}, {"n/disk", AE_IFBLK}, {"n/fifo", AE_IFIFO}});
        auto out = platform::extractArchive(t.at(name), t.at("dest"), UINT64_MAX);
        EXPECT_TRUE(out.ok) << f.ending << " " << out.message;
        if (std::string(f.ending) != ".7z") {
            EXPECT_EQ(out.skipped, 3) << f.ending;
        }
        EXPECT_EQ(itemsBelow(t.path / "dest"), (std::vector<std::string>{"n/", "n/ok.txt"})) << f.ending;
    }
}

TEST(ArchiveFormats, ACompressedTarCutShortFailsAndTakesBackWhatItWrote) {
    TempDir t;
    std::vector<RawEntry> entries;
    for (int i = 0; i < 40; ++i) entries.push_back({"cut/file" + std::to_string(i) + ".txt", AE_IFREG, std::string(100000, static_cast<char>('a' + i % 26)) + std::to_string(i * 7919)});
    using Filter = int (*)(archive*);
    const std::pair<std::string, Filter> filters[] = {{"cut.tar.gz", archive_write_add_filter_gzip},
                                                      {"cut.tar.zst", archive_write_add_filter_zstd}};
    for (const auto& [name, filter] : filters) {
        writeRaw(t.path / name, archive_write_set_format_pax_restricted, filter, entries);
        fs::resize_file(t.entry(name), fs::file_size(t.entry(name)) / 2);
        auto out = platform::extractArchive(t.at(name), t.at("dest"), UINT64_MAX);
        EXPECT_FALSE(out.ok) << name;
        EXPECT_NE(out.message.find("(what the extraction had written was removed)"), std::string::npos) << out.message;
        EXPECT_FALSE(t.exists("dest")) << name;
    }
}

TEST(ArchiveFormats, ACompressedStreamBeyondTheSpaceLeftStopsAndLeavesNothing) {
    TempDir t;
    writeRaw(t.path / "big.tar.xz", archive_write_set_format_pax_restricted, archive_write_add_filter_xz,
             {{"big/small.txt", AE_IFREG, "small"}, {"big/zeros.bin", AE_IFREG, std::string(4 << 20, '\0')}});
    // Not zeros: a stream of zeros reads as an empty tar archive.
    writeRaw(t.path / "big.bin.gz", archive_write_set_format_raw, archive_write_add_filter_gzip,
             {{"data", AE_IFREG, std::string(4 << 20, 'z')}});
    for (const char* name : {"big.tar.xz", "big.bin.gz"}) {
        auto out = platform::extractArchive(t.at(name), t.at("dest"), 1 << 20);
        EXPECT_FALSE(out.ok) << name;
        EXPECT_NE(out.message.find("free on the destination volume"), std::string::npos) << out.message;
        EXPECT_FALSE(t.exists("dest")) << name;
    }
}

TEST(ArchiveFormats, EncryptedZipsTakeTheirPasswordAndAWrongOneWritesNothing) {
    struct Case {
        const char* archive;
        const char* command;
        bool decryptable;
    };
    const Case cases[] = {
        {"crypto.zip", "zip -q -P 'pass word' -r ../crypto.zip Work", true},
        {"aes.zip", "7z a -tzip '-ppass word' -mem=AES256 ../aes.zip Work", true},
        {"locked.7z", "7z a '-ppass word' ../locked.7z Work", false},
    };
    for (const auto& c : cases) {
        TempDir t;
        ASSERT_TRUE(packTree(t, c.command, c.archive)) << c.command;
        const std::string archive = win(t.path / "out" / c.archive);
        EXPECT_EQ(archiveNeedsPassword(archive), c.decryptable) << c.archive;

        for (const std::string password : {"", "Tr0ub4dor"}) {
            SignalRecorder rec;
            std::thread job = extractZipAsked(archive, "", PasteDecisions{}, rec.emitter, nullptr, password);
            job.join();
            auto got = rec.snapshot();
            ASSERT_EQ(got.size(), 3u) << c.archive;
            const std::string toast = got[1].args[0].get<std::string>();
            const std::string says = !c.decryptable   ? "only zip archives can be decrypted"
                                     : password.empty() ? "the archive needs a password"
                                                        : "wrong password";
            EXPECT_NE(toast.find(says), std::string::npos) << toast;
            EXPECT_EQ(toast.find(password.empty() ? "pass word" : password), std::string::npos) << toast;
            EXPECT_EQ(itemsBelow(t.path / "out"), std::vector<std::string>{c.archive}) << c.archive << " " << password;
        }
        Job right;
        std::thread job = extractZipAsked(archive, "", PasteDecisions{}, right.rec.emitter, nullptr, "pass word");
        job.join();
        if (!c.decryptable) continue;
        EXPECT_EQ(right.last(), "archive_done:" + util::dumpJson(util::Json::array({true, win(t.path / "out")}))) << c.archive;
        for (const auto& [name, bytes] : kFiles) EXPECT_EQ(t.read("out/" + name), bytes) << c.archive << " " << name;
    }
}

TEST(ArchiveFormats, CompressedInEachFormatTheRealToolReadsTheSameTree) {
    struct Case {
        const char* format;
        const char* level;
        const char* ending;
        const char* peer;  // extracts ARCHIVE into the current folder
    };
    const Case cases[] = {
        {"zip", "best", ".zip", "unzip -q ARCHIVE"},
        {"7z", "normal", ".7z", "7z x ARCHIVE"},
        {"tar.gz", "fast", ".tar.gz", "tar xzf ARCHIVE"},
        {"tar.zst", "best", ".tar.zst", "tar --zstd -xf ARCHIVE"},
    };
    for (const auto& c : cases) {
        TempDir t;
        writeTree(t, "src");
        t.write("src/loose.txt", "loose");
        const std::vector<std::string> sources{win(t.path / "src" / "Work"), win(t.path / "src" / "loose.txt")};
        for (const char* name : {"Archive", "Archive (2)"}) {
            SignalRecorder rec;
            std::thread job =
                compressToArchive(sources, "", packFormatOf(c.format), packLevelOf(c.level), rec.emitter, nullptr);
            job.join();
            const std::string archive = std::string(name) + c.ending;
            EXPECT_EQ(rec.snapshot().back().args.dump(), util::dumpJson(util::Json::array({true, win(t.path / "src" / archive)})))
                << c.format;
        }
        std::string command = c.peer;
        command.replace(command.find("ARCHIVE"), 7, "'" + (t.path / "src" / (std::string("Archive") + c.ending)).string() + "'");
        fs::create_directories(t.entry("peer"));
        shellIn(t.path / "peer", command);
        for (const auto& [name, bytes] : kFiles) EXPECT_EQ(t.read("peer/" + name), bytes) << c.format << " " << name;
        EXPECT_EQ(t.read("peer/loose.txt"), "loose") << c.format;
        EXPECT_TRUE(fs::is_directory(t.entry("peer/Work/empty"))) << c.format;
    }
}

TEST(ArchiveFormats, AFailedOrRefusedCompressionLeavesNoArchive) {
    TempDir t;
    t.write("a.txt", "a");
    SignalRecorder missing;
    std::thread job = compressToArchive({win(t.path / "a.txt"), win(t.path / "gone")}, "", platform::PackFormat::TarZst,
                                        platform::PackLevel::Normal, missing.emitter, nullptr);
    job.join();
    EXPECT_EQ(missing.snapshot().back().args.dump(), util::dumpJson(util::Json::array({false, win(t.path / "Archive.tar.zst")})));
    SignalRecorder unknown;
    std::thread none = compressToArchive({win(t.path / "a.txt")}, "", packFormatOf("rar"), platform::PackLevel::Normal,
                                         unknown.emitter, nullptr);
    EXPECT_FALSE(none.joinable());
    EXPECT_EQ(unknown.snapshot().size(), 1u);
    EXPECT_EQ(itemsBelow(t.path), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(util::parseJson(packFormatsJson()), util::parseJson(R"(["zip","7z","tar.gz","tar.zst"])"));
}

TEST(ArchiveFormats, AZipsDirectoryListsWhatLibarchiveReadsFromEveryHeader) {
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> make;  // writes "out/a.zip"
    };
    const Case cases[] = {
        {"Info-ZIP", [](const TempDir& t) { ASSERT_TRUE(packTree(t, "zip -qr ../a.zip Work", "a.zip")); }},
        {"Info-ZIP, no folder entries",
         [](const TempDir& t) { ASSERT_TRUE(packTree(t, "zip -qrD ../a.zip Work", "a.zip")); }},
        {"libarchive",
         [](const TempDir& t) {
             writeTree(t, "src");
             fs::create_directories(t.entry("out"));
             ASSERT_TRUE(platform::writeZip({t.at("src/Work")}, t.at("out/a.zip")).ok);
         }},
        {"7-Zip", [](const TempDir& t) { ASSERT_TRUE(packTree(t, "7z a -tzip ../a.zip Work", "a.zip")); }},
        {"a DOS tool",
         [](const TempDir& t) {
             t.write("out/a.zip", rawNameZip({{"DOCS/", ""}, {"DOCS/README.TXT", "read me"}}));
         }},
    };
    for (const auto& c : cases) {
        TempDir t;
        c.make(t);
        auto fast = platform::readZipDirectory(t.at("out/a.zip"));
        ASSERT_TRUE(fast) << c.what;
        auto slow = platform::zip::listWith(t.at("out/a.zip"), platform::zip::Formats::Any);
        ASSERT_TRUE(slow) << c.what;
        ASSERT_EQ(fast->size(), slow->size()) << c.what;
        for (size_t i = 0; i < fast->size(); ++i) {
            const auto &a = (*fast)[i], &b = (*slow)[i];
            EXPECT_EQ(a.name, b.name) << c.what;
            EXPECT_EQ(a.folder, b.folder) << c.what << " " << a.name;
            EXPECT_EQ(a.size, b.size) << c.what << " " << a.name;
            EXPECT_EQ(a.mtime, b.mtime) << c.what << " " << a.name;
        }
    }
    // Left to libarchive: names in a code page, anything after the directory, no zip at all.
    TempDir t;
    t.write("cp.zip", rawNameZip({{"caf\x82.txt", "x"}}));
    EXPECT_FALSE(platform::readZipDirectory(t.at("cp.zip")));
    t.write("after.zip", rawNameZip({{"a.txt", "x"}}) + "trailing");
    EXPECT_FALSE(platform::readZipDirectory(t.at("after.zip")));
    t.write("stub.zip", "MZ" + rawNameZip({{"a.txt", "x"}}));
    EXPECT_FALSE(platform::readZipDirectory(t.at("stub.zip")));
    EXPECT_TRUE(platform::listArchive(t.at("stub.zip")));  // libarchive reads a self-extracting zip
    // A directory that does not hold together.
    std::string cut = rawNameZip({{"a.txt", "x"}, {"b.txt", "y"}});
    cut[cut.size() - 22 + 10] = 9;  // nine entries
    t.write("cut.zip", cut);
    EXPECT_FALSE(platform::readZipDirectory(t.at("cut.zip")));
}
