#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fs/archive_folders.h"
#include "fs/archive_places.h"
#include "platform/fs_path.h"
#include "platform/paths.h"
#include "platform/zip_archive.h"
#include "support/path_lists.h"
#include "support/raw_zip.h"
#include "support/recorder.h"
#include "support/temp_dir.h"
#include "util/json.h"
#include "host/wire_values.h"

namespace {

// "Work" with a file, a folder with a report, and an empty folder, packed in `format`.
std::string packWork(const TempDir& t, platform::PackFormat format, const std::string& name) {
    t.write("src/Work/notes.txt", "notes");
    t.write("src/Work/Reports/q1.txt", "first quarter");
    t.write("src/Work/Reports/q2.txt", "second quarter");
    std::filesystem::create_directories(t.entry("src/Work/empty"));
    auto out = platform::writeArchive({t.at("src/Work")}, t.at(name), format, platform::PackLevel::Fast);
    EXPECT_TRUE(out.ok) << out.message;
    return win(t.path / name);
}

// The listing's entries as "name" for files and "name\" for folders, in the order sent.
std::vector<std::string> listed(Settings& s, const std::string& place) {
    std::vector<std::string> out;
    for (const auto& e : util::parseJson(archiveListingText(s, place))) {
        out.push_back(e["name"].get<std::string>() + (e["is_dir"].get<bool>() ? "\\" : ""));
        EXPECT_EQ(e["path"].get<std::string>(),
                  placeText(childPlace(*archivePlace(place), e["name"].get<std::string>())));
    }
    return out;
}

// The bytes of the copy a Windows path names.
std::string readCopy(const std::string& path) {
    std::ifstream in(platform::fsPath(platform::toNativePath(path)->text()), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Settings sorting by name, ascending.
struct ByName : Settings {
    ByName() {
        cfg.SortField = "name";
        cfg.SortDirection = "asc";
    }
};

}  // namespace

TEST(ArchivePlaces, ThePathFormNamesTheArchiveTheNestedOnesAndTheFolder) {
    struct Case {
        const char* path;
        bool valid;
        const char* archive;
        std::vector<std::string> nested;
        const char* inner;
    };
    const Case cases[] = {
        {"C:\\a\\work.zip|", true, "C:\\a\\work.zip", {}, ""},
        {"C:\\a\\work.zip|\\Work\\Reports", true, "C:\\a\\work.zip", {}, "Work/Reports"},
        {"C:\\a\\work.zip|\\Work\\Reports\\", true, "C:\\a\\work.zip", {}, "Work/Reports"},
        {"C:\\a\\work.zip|\\old\\x.7z|\\docs", true, "C:\\a\\work.zip", {"old/x.7z"}, "docs"},
        {"C:\\a\\work.zip|\\old\\x.7z|", true, "C:\\a\\work.zip", {"old/x.7z"}, ""},
        {"C:\\a\\work.zip", false, "", {}, ""},
        {"|\\x", false, "", {}, ""},
        {"C:\\a\\work.zip|\\..\\etc", false, "", {}, ""},
        {"C:\\a\\work.zip|\\Work\\.\\x", false, "", {}, ""},
        {"C:\\a\\work.zip||\\x", false, "", {}, ""},
    };
    for (const auto& c : cases) {
        auto place = archivePlace(c.path);
        ASSERT_EQ(place.has_value(), c.valid) << c.path;
        if (!place) continue;
        EXPECT_EQ(place->archive, c.archive) << c.path;
        EXPECT_EQ(place->nested, c.nested) << c.path;
        EXPECT_EQ(place->inner, c.inner) << c.path;
        EXPECT_EQ(archivePlace(placeText(*place))->inner, place->inner) << c.path;
    }
    EXPECT_EQ(placeText(*archivePlace("C:\\a\\work.zip|\\Work\\Reports\\")), "C:\\a\\work.zip|\\Work\\Reports");
    EXPECT_EQ(placeText(childPlace(*archivePlace("C:\\a\\w.zip|"), "Work")), "C:\\a\\w.zip|\\Work");
}

TEST(ArchiveFolders, EachFolderOfTheArchiveIsListedSortedAsAFolderIs) {
    for (auto format : platform::packFormats()) {
        TempDir t;
        const std::string archive = packWork(t, format, "work.arc");
        ByName s;
        EXPECT_EQ(listed(s, archive + "|"), (std::vector<std::string>{"Work\\"}));
        EXPECT_EQ(listed(s, archive + "|\\Work"), (std::vector<std::string>{"empty\\", "Reports\\", "notes.txt"}));
        s.cfg.SortDirection = "desc";
        EXPECT_EQ(listed(s, archive + "|\\Work\\Reports"), (std::vector<std::string>{"q2.txt", "q1.txt"}));
        // No such folder, a file taken for a folder, no archive at all.
        EXPECT_EQ(archiveListingText(s, archive + "|\\Nothing"), "[]");
        EXPECT_EQ(archiveListingText(s, archive + "|\\Work\\notes.txt"), "[]");
        EXPECT_EQ(archiveListingText(s, win(t.path / "src/Work/notes.txt") + "|"), "[]");
        // The sizes are the declared ones.
        auto entries = util::parseJson(archiveListingText(s, archive + "|\\Work\\Reports"));
        EXPECT_EQ(entries[0]["size"].get<int64_t>(), 14);
    }
}

TEST(ArchiveFolders, FoldersThatOnlyDeeperNamesImplyAreListedAndNamesWithTheMarkAreLeftOut) {
    TempDir t;
    t.write("implied.zip", rawNameZip({{"a/b/c.txt", "c"}, {"a/d.txt", "dd"}, {"odd|name.txt", "x"}}));
    ByName s;
    const std::string archive = win(t.path / "implied.zip");
    EXPECT_EQ(listed(s, archive + "|"), (std::vector<std::string>{"a\\"}));
    EXPECT_EQ(listed(s, archive + "|\\a"), (std::vector<std::string>{"b\\", "d.txt"}));
    EXPECT_EQ(listed(s, archive + "|\\a\\b"), (std::vector<std::string>{"c.txt"}));
}

TEST(ArchiveFolders, AnArchiveInsideOneIsOpenedInTurn) {
    TempDir t;
    std::filesystem::create_directories(t.entry("Box"));
    packWork(t, platform::PackFormat::Zip, "Box/inner.zip");
    ASSERT_TRUE(platform::writeArchive({t.at("Box")}, t.at("outer.tar.gz"), platform::PackFormat::TarGz,
                                       platform::PackLevel::Fast)
                    .ok);
    ByName s;
    const std::string outer = win(t.path / "outer.tar.gz");
    const std::string nested = outer + "|\\Box\\inner.zip|";
    EXPECT_EQ(listed(s, nested + "\\Work\\Reports"), (std::vector<std::string>{"q1.txt", "q2.txt"}));
    // Its entries are read the same way.
    const std::string copy = archiveEntryFile(nested + "\\Work\\Reports\\q2.txt");
    ASSERT_NE(copy, "");
    EXPECT_EQ(readCopy(copy), "second quarter");
    EXPECT_EQ(archiveEntryFile(outer + "|\\Box\\missing.zip|\\Work\\notes.txt"), "");
}

TEST(ArchiveFolders, AnEntryIsReadThroughACopyAndAFolderHasNone) {
    TempDir t;
    const std::string archive = packWork(t, platform::PackFormat::SevenZip, "work.7z");
    const std::string copy = archiveEntryFile(archive + "|\\Work\\Reports\\q1.txt");
    ASSERT_NE(copy, "");
    EXPECT_EQ(readCopy(copy), "first quarter");
    EXPECT_EQ(archiveEntryFile(archive + "|\\Work\\Reports\\q1.txt"), copy);  // made once
    EXPECT_EQ(archiveEntryFile(archive + "|\\Work\\Reports"), "");
    EXPECT_EQ(archiveEntryFile(archive + "|"), "");
    EXPECT_EQ(archiveEntryFile(archive + "|\\Work\\..\\..\\x"), "");
    // Larger than allowed: no copy.
    auto file = archiveFileOf(*archivePlace(archive + "|"));
    ASSERT_TRUE(file);
    EXPECT_EQ(entryCopy(*file, "Work/Reports/q2.txt", 3).error(), std::errc::file_too_large);
}

TEST(ArchiveFolders, EntriesAreCopiedOutWithThePastesQuestion) {
    TempDir t;
    const std::string archive = packWork(t, platform::PackFormat::Zip, "work.zip");
    t.write("dest/notes.txt", "mine");
    t.write("dest/Reports/q1.txt", "mine too");
    const std::string dest = win(t.path / "dest");
    const std::vector<std::string> picks = {archive + "|\\Work\\notes.txt", archive + "|\\Work\\Reports"};

    auto conflicts = util::parseJson(archiveCopyConflicts(picks, dest));
    std::vector<std::string> asked;
    for (const auto& c : conflicts) asked.push_back(c["source"].get<std::string>());
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"Reports\\q1.txt", "notes.txt"}));

    SignalRecorder rec;
    FileJobs jobs;
    EXPECT_NE(copyOutOfArchive(jobs, picks, dest,
                               pasteDecisionsOf(R"({"notes.txt":"keep_both","Reports\\q1.txt":"replace"})"),
                               rec.emitter, nullptr),
              "");
    auto ended = [&] {
        for (const auto& s : rec.snapshot())
            if (s.name == "file_job_done") return true;
        return false;
    };
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !ended() && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(ended());
    EXPECT_EQ(t.read("dest/notes.txt"), "mine");
    EXPECT_EQ(t.read("dest/notes (2).txt"), "notes");
    EXPECT_EQ(t.read("dest/Reports/q1.txt"), "first quarter");
    EXPECT_EQ(t.read("dest/Reports/q2.txt"), "second quarter");
    // Only what was picked: nothing else of the archive, and no staging folder left.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(t.entry("dest")))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Reports", "notes (2).txt", "notes.txt"}));

    // Entries of two folders start nothing.
    EXPECT_EQ(archiveCopyConflicts({archive + "|\\Work\\notes.txt", archive + "|\\Work\\Reports\\q1.txt"}, dest), "[]");
    EXPECT_EQ(copyOutOfArchive(jobs, {archive + "|\\Work\\notes.txt", archive + "|\\Work\\Reports\\q1.txt"}, dest,
                               pasteDecisionsOf("{}"), rec.emitter, nullptr),
              "");
}
