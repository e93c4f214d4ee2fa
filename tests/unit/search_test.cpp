#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "fs/path_parts.h"
#include "fs/search.h"
#include "platform/paths.h"
#include "support/recorder.h"
#include "support/search_tree.h"
#include "util/json_read.h"

namespace {

using V = std::vector<std::string>;

}  // namespace

TEST(Search, HitsCarryTheEntryRecord) {
    Tree t;
    t.files({"sub/.Hidden_Note.txt"});
    std::vector<fileEntry> hits = searchTree(t.win(), prepareSearchQuery("note"));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].Name, ".Hidden_Note.txt");
    EXPECT_EQ(hits[0].Path, t.win() + "\\sub\\.Hidden_Note.txt");
    EXPECT_FALSE(hits[0].IsDir);
    EXPECT_EQ(hits[0].Size, 1);
    EXPECT_TRUE(hits[0].Hidden);  // found while hidden items are shown (the default)
}

// A hidden folder whose own name does not match is left out with everything below it; a search
// rooted inside one still searches it.
TEST(Search, LeavesOutHiddenItemsWhileTheyAreNotShown) {
    Tree t;
    t.files({".git/notes/note_a", "docs/.note_b", "docs/note_c", ".config/app/note_d"});
    SearchLimits hiddenOff;
    hiddenOff.showHidden = false;
    EXPECT_EQ(find(t, "note", "", hiddenOff), (V{"docs/note_c"}));
    EXPECT_EQ(find(t, "note", ".git", hiddenOff), (V{".git/notes", ".git/notes/note_a"}));
    EXPECT_EQ(find(t, "note"), (V{".config/app/note_d", ".git/notes", ".git/notes/note_a", "docs/.note_b", "docs/note_c"}));
}

TEST(Search, StopsAtTheHitLimitInWalkOrder) {
    Tree t;
    for (int i = 0; i < 3005; ++i) {
        char name[16];
        snprintf(name, sizeof name, "f_%05d", i);  // "_" never occurs in the temporary root's name
        t.write(name, "");
    }
    V hits = find(t, "f_");
    ASSERT_EQ(hits.size(), 3000u);
    EXPECT_EQ(hits.front(), "f_00000");
    EXPECT_EQ(hits.back(), "f_02999");
    EXPECT_EQ(find(t, "f_", "", {std::chrono::seconds(5), 2}), (V{"f_00000", "f_00001"}));
}

TEST(Search, EndsTheWalkOnceTheBudgetIsSpent) {
    Tree t;
    t.files({"a", "b"});
    EXPECT_EQ(find(t, "", "", {std::chrono::seconds(-1), 3000}), V{});
}

TEST(Search, RootIsTheFirstHitWhenItsNameMatches) {
    Tree t;
    t.files({"Reports/reports-2024.txt"});
    EXPECT_EQ(find(t, "report", "Reports"), (V{"Reports", "Reports/reports-2024.txt"}));
    EXPECT_EQ(lastElement("C:\\"), "\\");  // a drive root takes part under this name
}

TEST(Search, LeavesOutNamesWithoutAWindowsForm) {
    Tree t;
    t.files({"a\\b_x.txt", "b_x.txt"});
    EXPECT_EQ(find(t, "b_"), (V{"b_x.txt"}));
}

TEST(Search, DoesNotEnterLinksOrUnreadableFolders) {
    Tree t;
    t.files({"top/real/inside.txt"});
    ASSERT_EQ(symlink(t.native("top/real").c_str(), t.native("top/link").c_str()), 0);
    EXPECT_EQ(find(t, "in", "top"), (V{"top/link", "top/real/inside.txt"}));
    EXPECT_EQ(find(t, "inside", "top"), (V{"top/real/inside.txt"}));  // the link itself not matched
    std::vector<fileEntry> linkHit = searchTree(t.win("top"), prepareSearchQuery("link"));
    ASSERT_EQ(linkHit.size(), 1u);
    EXPECT_TRUE(linkHit[0].IsDir);  // found as the folder it is listed as, and opened as one
    if (geteuid() != 0) {  // root reads every folder
        std::filesystem::permissions(t.path / "top/real", std::filesystem::perms::none);
        EXPECT_EQ(find(t, "in", "top"), (V{"top/link"}));
        std::filesystem::permissions(t.path / "top/real", std::filesystem::perms::owner_all);
    }
}

TEST(Search, MissingRootAnswersEmptyWithThatRoot) {
    Tree t;
    SearchState st;
    SignalRecorder rec;
    const std::string root = t.win("does-not-exist");
    searchDirectory(st, rec.emitter, root, "x");
    st.waitIdle();
    ASSERT_EQ(rec.got.size(), 1u);
    EXPECT_EQ(rec.got[0].name, "search_results");
    EXPECT_EQ(rec.got[0].args, util::parseJson("[\"[]\"," + util::jsonString(root) + "]"));
}

TEST(Search, BackgroundSearchSendsHitsAsEntryListing) {
    Tree t;
    t.files({"sub/Match.txt", "other.txt"});
    SearchState st;
    SignalRecorder rec;
    searchDirectory(st, rec.emitter, t.win(), "match");
    st.waitIdle();
    ASSERT_EQ(rec.got.size(), 1u);
    ASSERT_EQ(rec.got[0].args.size(), 2u);
    EXPECT_EQ(rec.got[0].args[1].get<std::string>(), t.win());
    util::Json hits = util::parseJson(rec.got[0].args[0].get<std::string>());
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].at("name").get<std::string>(), "Match.txt");
    EXPECT_EQ(hits[0].at("path").get<std::string>(), t.win() + "\\sub\\Match.txt");
}

TEST(Search, TellsWhichLimitCutTheWalk) {
    Tree t;
    t.files({"a_match.txt", "b_match.txt", "c_match.txt"});
    struct Case {
        const char* what;
        SearchLimits limits;
        size_t hits;
        SearchCut cut;
        const char* thirdArg;  // nullptr: the signal has two arguments
    };
    const Case cases[] = {
        {"whole tree", {}, 3, SearchCut::NotCut, nullptr},
        {"limit equal to the hits", {std::chrono::seconds(5), 3}, 3, SearchCut::NotCut, nullptr},
        {"hit limit", {std::chrono::seconds(5), 2}, 2, SearchCut::HitLimit, "limit"},
        {"time budget spent", {std::chrono::nanoseconds(-1), 3000}, 0, SearchCut::TimeLimit, "time"},
    };
    for (const Case& c : cases) {
        SearchCut cut = SearchCut::TimeLimit;
        EXPECT_EQ(searchTree(t.win(), "match", c.limits, &cut).size(), c.hits) << c.what;
        EXPECT_EQ(cut, c.cut) << c.what;

        SearchState st;
        SignalRecorder rec;
        runSearch(st, rec.emitter, t.win(), "match", beginSearch(st), c.limits);
        ASSERT_EQ(rec.got.size(), 1u) << c.what;
        EXPECT_EQ(util::parseJson(rec.got[0].args[0].get<std::string>()).size(), c.hits) << c.what;
        if (c.thirdArg) {
            ASSERT_EQ(rec.got[0].args.size(), 3u) << c.what;
            EXPECT_EQ(rec.got[0].args[2].get<std::string>(), c.thirdArg) << c.what;
        } else {
            EXPECT_EQ(rec.got[0].args.size(), 2u) << c.what;
        }
    }
}

TEST(Search, NewerSearchSupersedesAnOlderOne) {
    Tree t;
    t.files({"one.txt", "two.txt"});
    SearchState st;
    SignalRecorder rec;
    // The older search finishes after the newer one began: its hits are dropped.
    int64_t older = beginSearch(st);
    int64_t newer = beginSearch(st);
    EXPECT_EQ(newer, older + 1);
    runSearch(st, rec.emitter, t.win(), "one", older);
    EXPECT_TRUE(rec.got.empty());
    runSearch(st, rec.emitter, t.win(), "two", newer);
    ASSERT_EQ(rec.got.size(), 1u);
    EXPECT_NE(rec.got[0].args[0].get<std::string>().find("two.txt"), std::string::npos);

    // Two background searches in quick succession: the last signal is the newer one's.
    searchDirectory(st, rec.emitter, t.win(), "one");
    searchDirectory(st, rec.emitter, t.win(), "two");
    st.waitIdle();
    EXPECT_EQ(st.searchGen, newer + 2);
    ASSERT_GE(rec.got.size(), 2u);
    EXPECT_NE(rec.got.back().args[0].get<std::string>().find("two.txt"), std::string::npos);
}

// A tree wide and deep enough for the walk to hand folders to its helper threads: the hits, and
// any cut by the hit limit, are those of a plain depth-first walk in name order.
TEST(Search, AWalkSharedOutAmongThreadsKeepsTheOrderOfOneWalk) {
    Tree t;
    for (int a = 0; a < 12; ++a)
        for (int b = 0; b < 6; ++b)
            for (int c = 0; c < (a + b) % 4; ++c) {
                char dir[64];
                snprintf(dir, sizeof dir, "d%d/m%d_x/e%d", a, b, c);
                t.write(std::string(dir) + "/x_file", "");
                t.write(std::string(dir) + "/other", "");
            }
    // The same walk, one folder at a time.
    std::vector<std::string> expected;
    auto walk = [&](auto& self, const std::filesystem::path& folder, const std::string& rel) -> void {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        for (const auto& n : names) {
            std::string r = rel;
            if (!r.empty()) r += '/';
            r += n;
            if (n.find("x_") != std::string::npos) expected.push_back(r);
            if (std::filesystem::is_directory(folder / n)) self(self, folder / n, r);
        }
    };
    walk(walk, t.path, "");
    ASSERT_GT(expected.size(), 100u);

    for (int round = 0; round < 20; ++round) ASSERT_EQ(find(t, "x_"), expected) << "round " << round;
    for (size_t limit : {size_t{1}, size_t{7}, expected.size() / 2, expected.size() - 1, expected.size()}) {
        SearchCut cut = SearchCut::NotCut;
        auto hits = t.rel(searchTree(t.win(), prepareSearchQuery("x_"), {std::chrono::seconds(30), limit}, &cut));
        EXPECT_EQ(hits, std::vector<std::string>(expected.begin(), expected.begin() + static_cast<long>(limit))) << limit;
        EXPECT_EQ(cut, limit < expected.size() ? SearchCut::HitLimit : SearchCut::NotCut) << limit;
    }
}
