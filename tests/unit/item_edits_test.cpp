#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "fs/item_edits.h"
#include "platform/paths.h"
#include "support/temp_dir.h"
#include "util/json_read.h"

namespace fs = std::filesystem;

namespace {

struct Relisted {
    std::vector<std::string> folders;
    Relist fn{[this](const std::string& f) { folders.push_back(f); }};
};

std::string win(const fs::path& p) { return platform::toWindows(p.string()); }

}  // namespace

TEST(CreateItem, FolderIsCreatedAndParentShownAgain) {
    TempDir t;
    Relisted r;
    EXPECT_TRUE(createFolderCheck(win(t.path), "a b.c", r.fn));
    EXPECT_TRUE(fs::is_directory(t.path / "a b.c"));
    EXPECT_EQ(r.folders, std::vector<std::string>{win(t.path)});
}

TEST(CreateItem, FileInMissingFolderFailsAndCreatesNothing) {
    TempDir t;
    Relisted r;
    EXPECT_FALSE(createFileCheck(win(t.path / "a"), "b.txt", r.fn));
    EXPECT_FALSE(t.exists("a"));
    EXPECT_TRUE(r.folders.empty());
    EXPECT_TRUE(createFileCheck(win(t.path), "new.txt", r.fn));
    EXPECT_TRUE(fs::is_regular_file(t.path / "new.txt"));
    EXPECT_EQ(fs::file_size(t.path / "new.txt"), 0u);
    EXPECT_EQ(r.folders.size(), 1u);
}

TEST(CreateItem, TakenNamesAnswerFalseAndChangeNothing) {
    struct Case {
        const char* existing;  // "file" or "folder" named "x"
        bool createFolder;
    };
    for (const Case& c : {Case{"file", true}, Case{"folder", false}, Case{"file", false}, Case{"folder", true}}) {
        SCOPED_TRACE(std::string(c.existing) + (c.createFolder ? " / new folder" : " / new file"));
        TempDir t;
        if (std::string(c.existing) == "file") t.write("x", "keep me");
        else fs::create_directories(t.path / "x/inside");
        Relisted r;
        bool made = c.createFolder ? createFolderCheck(win(t.path), "x", r.fn) : createFileCheck(win(t.path), "x", r.fn);
        EXPECT_FALSE(made);
        EXPECT_TRUE(r.folders.empty());
        if (std::string(c.existing) == "file") EXPECT_EQ(t.read("x"), "keep me");
        else EXPECT_TRUE(fs::is_directory(t.path / "x/inside"));
    }
}

TEST(RenameItem, RenamesInPlaceAndShowsFolder) {
    TempDir t;
    t.write("dir/old.txt", "data");
    Relisted r;
    renameFile(win(t.path / "dir/old.txt"), "new.txt", {}, r.fn);
    EXPECT_EQ(t.read("dir/new.txt"), "data");
    EXPECT_FALSE(t.exists("dir/old.txt"));
    EXPECT_EQ(r.folders, std::vector<std::string>{win(t.path / "dir")});
}

TEST(RenameItem, TakenNameFailsAndBothItemsStay) {
    struct Case {
        const char* from;
        const char* onto;
    };
    for (const Case& c : {Case{"a.txt", "b.txt"}, Case{"a.txt", "folder"}, Case{"folder", "b.txt"}, Case{"folder", "other"}}) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.onto);
        TempDir t;
        t.write("a.txt", "A");
        t.write("b.txt", "B");
        t.write("folder/in.txt", "F");
        fs::create_directories(t.path / "other");
        Relisted r;
        renameFile(win(t.path / c.from), c.onto, {}, r.fn);
        EXPECT_EQ(t.read("a.txt"), "A");
        EXPECT_EQ(t.read("b.txt"), "B");
        EXPECT_EQ(t.read("folder/in.txt"), "F");
        EXPECT_TRUE(fs::is_directory(t.path / "other"));
        EXPECT_TRUE(r.folders.empty());
    }
}

// The outcome the page shows the user, for each way a rename can go.
TEST(RenameItem, OutcomeTellsWhy) {
    struct Case {
        const char* from;
        const char* onto;
        RenameOutcome want;
        bool relisted;
    };
    for (const Case& c : {Case{"a.txt", "c.txt", RenameOutcome::Renamed, true},
                          Case{"a.txt", "a.txt", RenameOutcome::Renamed, false},
                          Case{"a.txt", "b.txt", RenameOutcome::Taken, false},
                          Case{"a.txt", "folder", RenameOutcome::Taken, false},
                          Case{"folder", "b.txt", RenameOutcome::Taken, false},
                          Case{"a.txt", "../x.txt", RenameOutcome::Invalid, false},
                          Case{"a.txt", "", RenameOutcome::Invalid, false},
                          Case{"gone.txt", "d.txt", RenameOutcome::Failed, false}}) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.onto);
        TempDir t;
        t.write("a.txt", "A");
        t.write("b.txt", "B");
        t.write("folder/in.txt", "F");
        Relisted r;
        EXPECT_EQ(renameItem(win(t.path / c.from), c.onto, {}, r.fn), c.want);
        EXPECT_EQ(!r.folders.empty(), c.relisted);
        EXPECT_EQ(t.read("b.txt"), "B");
        EXPECT_EQ(t.read("folder/in.txt"), "F");
        EXPECT_EQ(t.read(c.want == RenameOutcome::Renamed ? c.onto : "a.txt"), "A");
    }
    EXPECT_STREQ(renameOutcomeText(RenameOutcome::Renamed), "ok");
    EXPECT_STREQ(renameOutcomeText(RenameOutcome::Taken), "taken");
    EXPECT_STREQ(renameOutcomeText(RenameOutcome::Invalid), "invalid");
    EXPECT_STREQ(renameOutcomeText(RenameOutcome::Refused), "refused");
    EXPECT_STREQ(renameOutcomeText(RenameOutcome::Failed), "failed");
}

TEST(ReadText, FirstBytesOnly) {
    TempDir t;
    std::string big(10000, 'x');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
    t.write("big.txt", big);
    t.write("small.txt", std::string(100, 's'));
    t.write("empty.txt", "");
    fs::create_directories(t.path / "folder");
    EXPECT_EQ(readTextFile(win(t.path / "big.txt")), big.substr(0, 2500));
    EXPECT_EQ(readTextFile(win(t.path / "small.txt")), std::string(100, 's'));
    for (const char* none : {"empty.txt", "folder", "missing.txt"}) EXPECT_EQ(readTextFile(win(t.path / none)), "") << none;
}

TEST(ReadText, CharacterCutAtTheLimitShowsOneReplacement) {
    TempDir t;
    t.write("cut.txt", std::string(2499, 'a') + "\xC3\xA9" + "tail");  // é straddles byte 2500
    std::string got = readTextFile(win(t.path / "cut.txt"));
    ASSERT_EQ(got.size(), 2500u);
    std::string onPage = util::parseJson(util::jsonString(got)).get<std::string>();
    EXPECT_EQ(onPage, std::string(2499, 'a') + "\xEF\xBF\xBD");
}
