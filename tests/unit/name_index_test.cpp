#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "fs/index_query.h"
#include "fs/index_service.h"
#include "fs/name_index.h"
#include "fs/sort.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "support/search_tree.h"

using namespace name_index;

namespace {

using V = std::vector<std::string>;

// Every non-root entry of the index as a path relative to the tree, sorted.
V entries(const Tree& t, const NameIndex& x) {
    V out;
    const std::string base = t.win();
    for (uint32_t i = static_cast<uint32_t>(x.rootCount); i < x.count(); ++i) {
        std::string p = x.path(i);
        if (p.rfind(base + "\\", 0) != 0) continue;
        std::string r = p.substr(base.size() + 1);
        std::replace(r.begin(), r.end(), '\\', '/');
        out.push_back(r);
    }
    std::sort(out.begin(), out.end());
    return out;
}

NameIndex indexOf(const Tree& t, std::vector<std::string> excluded = {}, const NameIndex* previous = nullptr) {
    IndexScope scope;
    scope.roots = {t.win()};
    scope.excluded = std::move(excluded);
    scope.threads = 3;
    return buildIndex(scope, previous);
}

// False where the runtime cannot set the time (mingw's cannot open a folder for it under wine).
bool setTime(const Tree& t, const std::string& rel, std::chrono::system_clock::time_point when) {
    std::error_code ec;
    std::filesystem::last_write_time(t.entry(rel), std::chrono::file_clock::from_sys(when), ec);
    return !ec;
}

// False where no link to a folder can be made (wine's mingw runtime has no directory links).
bool folderLink(const Tree& t, const std::string& target, const std::string& link) {
    std::error_code ec;
    std::filesystem::create_directory_symlink(t.entry(target), t.entry(link), ec);
    return !ec;
}

int64_t seconds(std::chrono::system_clock::time_point tp) {
    return std::chrono::duration_cast<std::chrono::seconds>(tp.time_since_epoch()).count();
}

// Waits (up to 10 s) until `ok` holds; returns whether it did.
template <class F>
bool until(F ok) {
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         std::chrono::steady_clock::now() < end;) {
        if (ok()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ok();
}

V names(const IndexAnswer& a) {
    V out;
    for (const auto& h : a.hits) out.push_back(h.Name);
    return out;
}

}  // namespace

// The listing's skipped folders and the excluded ones are left out with what they hold, and a
// second root below the first is walked once.
TEST(NameIndex, BuildsWhatLiesBelowTheRootsAndLeavesOutWhatTheListingSkips) {
    Tree t;
    t.files({"a/one.txt", "a/b/two.txt", "$RECYCLE.BIN/gone.txt", "skip/me.txt", "other/three.txt", ".hid/four"});
    IndexScope scope;
    scope.roots = {t.win(), t.win("other"), t.win("missing")};
    scope.excluded = {t.win("skip")};
    scope.threads = 2;
    NameIndex x = buildIndex(scope);
    EXPECT_EQ(x.rootCount, 2u);  // a missing root is left out
    EXPECT_EQ(entries(t, x),
              (V{".hid", ".hid/four", "a", "a/b", "a/b/two.txt", "a/one.txt", "other", "other/three.txt"}));
    EXPECT_TRUE(x.flags[x.find(t.win(".hid/four"))] & kHiddenPath);
    EXPECT_FALSE(x.flags[x.find(t.win("a/one.txt"))] & kHiddenPath);
    // "other" is walked once, as the second root; the first lists it without entering it.
    EXPECT_EQ(x.find(t.win("other")), 1u);
    EXPECT_EQ(x.find(t.win("other/three.txt")), x.firstChild[1]);
    EXPECT_EQ(x.size[x.find(t.win("a/one.txt"))], 1);
    // At background priority, as the program builds it, the walk finds the same.
    scope.background = true;
    scope.threads = 3;
    EXPECT_EQ(entries(t, buildIndex(scope)), entries(t, x));
}

TEST(NameIndex, ListsALinkToAFolderWithoutEnteringIt) {
    Tree t;
    t.files({"a/one.txt"});
    if (!folderLink(t, "a", "link")) GTEST_SKIP() << "no link to a folder can be made here (wine's mingw runtime)";
    NameIndex x = indexOf(t);
    EXPECT_EQ(entries(t, x), (V{"a", "a/one.txt", "link"}));
    uint32_t link = x.find(t.win("link"));
    ASSERT_NE(link, kNoParent);
    EXPECT_TRUE(x.flags[link] & kLink);
    EXPECT_EQ(x.childCount[link], 0u);
}

TEST(NameIndex, SavedAndLoadedHoldsTheSameAndDamageIsRefused) {
    Tree t;
    t.files({"a/one.txt", "a/b/two.txt", "c/Ünïcode.txt", ".hid/x"});
    t.write("big.bin", std::string(70000, 'z'));
    NameIndex x = indexOf(t);
    std::string bytes = encodeIndex(x);
    NameIndex back;
    ASSERT_TRUE(decodeIndex(bytes, back));
    EXPECT_EQ(entries(t, back), entries(t, x));
    EXPECT_EQ(back.names, x.names);
    EXPECT_EQ(back.lowered, x.lowered);
    EXPECT_EQ(back.parent, x.parent);
    EXPECT_EQ(back.size, x.size);
    EXPECT_EQ(back.mtime, x.mtime);
    EXPECT_EQ(back.flags, x.flags);
    EXPECT_EQ(back.builtAt, x.builtAt);
    EXPECT_LT(bytes.size(), 40 * x.count() + 64);

    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string flipped = bytes;
    flipped[bytes.size() / 2] ^= 0x20;
    std::string otherVersion = bytes;
    otherVersion[7] = 9;
    std::vector<Case> damaged = {{"empty", ""},
                                 {"cut short", bytes.substr(0, bytes.size() - 9)},
                                 {"one byte changed", flipped},
                                 {"another version", otherVersion},
                                 {"something else", std::string(200, 'x')}};
    for (const auto& c : damaged) {
        NameIndex out;
        out.names = "left over";
        EXPECT_FALSE(decodeIndex(c.bytes, out)) << c.what;
        EXPECT_EQ(out.count(), 0u) << c.what;
        EXPECT_TRUE(out.names.empty()) << c.what;
    }
}

// A rescan takes an unchanged folder's entries from the index before (a file slipped in behind
// the folder's back, with its time put back, stays unseen), reads a changed one again, and still
// looks into the subfolders of an unchanged folder.
TEST(NameIndex, RescanSkipsUnchangedFoldersButLooksBelowThem) {
    Tree t;
    t.files({"same/old.txt", "same/deep/old2.txt", "changed/old3.txt"});
    const auto past = std::chrono::system_clock::now() - std::chrono::hours(48);
    for (const char* d : {"same", "same/deep", "changed"})
        if (!setTime(t, d, past)) GTEST_SKIP() << "a folder's time cannot be set here (mingw's runtime under wine)";
    NameIndex before = indexOf(t);

    t.files({"same/sneaked.txt", "same/deep/new2.txt", "changed/new3.txt"});
    ASSERT_TRUE(setTime(t, "same", past));  // the folder looks unchanged
    NameIndex after = indexOf(t, {}, &before);
    V got = entries(t, after);
    EXPECT_EQ(std::count(got.begin(), got.end(), "same/sneaked.txt"), 0);
    EXPECT_EQ(std::count(got.begin(), got.end(), "same/deep/new2.txt"), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), "changed/new3.txt"), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), "same/old.txt"), 1);

    // Removed entries go too.
    std::filesystem::remove(t.entry("changed/old3.txt"));
    NameIndex third = indexOf(t, {}, &after);
    got = entries(t, third);
    EXPECT_EQ(std::count(got.begin(), got.end(), "changed/old3.txt"), 0);
}

// Every filter over one small tree of known sizes and times.
TEST(NameIndexQuery, FiltersAndWordsSelectTheEntries) {
    Tree t;
    t.write("Report 2026.pdf", std::string(3000, 'r'));
    t.write("report-old.PDF", "x");
    t.write("notes.txt", std::string(200, 'n'));
    t.write("photo.jpeg", std::string(5 << 20, 'p'));
    t.write("reports/summary.docx", "x");
    t.write(".secret-report.txt", "x");
    t.write("older.log", "x");
    const auto now = std::chrono::system_clock::now();
    const auto year2026 = std::chrono::sys_days{std::chrono::year{2026} / 6 / 15} + std::chrono::hours(12);
    for (const char* f :
         {"Report 2026.pdf", "report-old.PDF", "photo.jpeg", "reports/summary.docx", ".secret-report.txt"})
        ASSERT_TRUE(setTime(t, f, year2026));
    ASSERT_TRUE(setTime(t, "notes.txt", now - std::chrono::minutes(5)));
    ASSERT_TRUE(setTime(t, "older.log", now - std::chrono::hours(24 * 3)));  // "reports" itself is new
    NameIndex x = indexOf(t);
    const int64_t at = seconds(now);

    struct Case {
        const char* query;
        V want;  // names, in index order sorted by name
    };
    const std::vector<Case> cases = {
        {"report", {"Report 2026.pdf", "report-old.PDF", "reports"}},
        {"REPORT pdf", {"Report 2026.pdf", "report-old.PDF"}},
        {"report old", {"report-old.PDF"}},
        {"\"report 2026\"", {"Report 2026.pdf"}},
        {"\"report old\"", {}},
        {"ext:pdf", {"Report 2026.pdf", "report-old.PDF"}},
        {"ext:txt;jpeg", {"notes.txt", "photo.jpeg"}},
        {"size:>1MB", {"photo.jpeg"}},
        {"size:<100", {"older.log", "report-old.PDF", "summary.docx"}},
        {"size:100..4KB", {"Report 2026.pdf", "notes.txt"}},
        {"size:=200", {"notes.txt"}},
        {"modified:today", {"notes.txt", "reports"}},
        {"modified:week", {"notes.txt", "older.log", "reports"}},
        {"modified:2026", {"Report 2026.pdf", "photo.jpeg", "report-old.PDF", "summary.docx"}},
        {"folder:", {"reports"}},
        {"folder:rep", {"reports"}},
        {"file:report", {"Report 2026.pdf", "report-old.PDF"}},
        {"rep*.pdf", {"Report 2026.pdf", "report-old.PDF"}},
        {"*.pdf", {"Report 2026.pdf", "report-old.PDF"}},
        {"report-???.pdf", {"report-old.PDF"}},
        {"report?.pdf", {}},
        {"size:lots", {}},  // read as a word: no name holds "size:lots"
    };
    for (const auto& c : cases) {
        IndexQuery q = parseIndexQuery(c.query, at);
        V got;
        for (uint32_t i : matchIndex(x, q, false, 2)) got.push_back(std::string(x.name(i)));
        std::sort(got.begin(), got.end());
        V want = c.want;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.query;
    }
    // Hidden entries only when they are shown.
    IndexQuery q = parseIndexQuery("secret", at);
    EXPECT_TRUE(matchIndex(x, q, false, 1).empty());
    EXPECT_EQ(matchIndex(x, q, true, 1).size(), 1u);
}

TEST(NameIndexQuery, WildcardsMatchTheWholeName) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const std::vector<Case> cases = {
        {"*.txt", "a.txt", true},   {"*.txt", "a.txt.bak", false}, {"a?c", "abc", true},   {"a?c", "ac", false},
        {"a*b*c", "axxbyyc", true}, {"a*b*c", "axxbyy", false},    {"?ber", "über", true}, {"*", "", true},
        {"**x", "x", true},
    };
    for (const auto& c : cases) EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// The service: a damaged file is rebuilt and written again whole; results are sorted like a
// listing (folders first) and cut at the limit with the total kept; a change in the watched
// folder is found without a rescan.
TEST(NameIndexService, RebuildsADamagedFileSortsLikeAListingAndFollowsTheWatchedFolder) {
    Tree t;
    t.files({"zeta-note.txt", "alpha-note.txt", "note-dir/inner.txt", "watched/before.txt"});
    TempDir cache;
    t.write("unused", "");
    cache.write("index.bin", "OSKNIDX\x01 damaged beyond repair");
    NameIndexService s;
    IndexScope scope;
    scope.roots = {t.win()};
    scope.threads = 2;
    s.start(scope, cache.at("index.bin"), std::chrono::hours(1));
    ASSERT_TRUE(until([&] { return s.generation() >= 1; }));

    IndexSearchOptions o;
    o.sortField = "name";
    o.sortDirection = "asc";
    IndexAnswer a = s.search("note", o, 0);
    EXPECT_TRUE(a.ready);
    EXPECT_EQ(names(a), (V{"note-dir", "alpha-note.txt", "zeta-note.txt"}));
    EXPECT_EQ(a.hits[1].Path, t.win("alpha-note.txt"));
    o.limit = 1;
    a = s.search("note", o, 0);
    EXPECT_EQ(names(a), (V{"note-dir"}));
    EXPECT_EQ(a.total, 3u);

    // The file now holds the index whole.
    auto saved = platform::readWholeFile(cache.at("index.bin"), 1 << 20);
    ASSERT_TRUE(saved);
    NameIndex back;
    EXPECT_TRUE(decodeIndex(*saved, back));
    EXPECT_NE(back.find(t.win("note-dir/inner.txt")), kNoParent);

    o.limit = 100;
    s.watch(t.win("watched"));
    t.files({"watched/arrived.txt"});
    std::filesystem::remove(t.entry("watched/before.txt"));
    EXPECT_TRUE(until([&] { return names(s.search("arrived", o, 0)) == V{"arrived.txt"}; }));
    EXPECT_TRUE(until([&] { return s.search("before", o, 0).hits.empty(); }));
    EXPECT_EQ(s.search("arrived", o, 0).hits[0].Path, t.win("watched/arrived.txt"));
    s.stop();
}

// A saved index is answered from at the next start, before any rescan is done; the rescan then
// brings it up to date.
TEST(NameIndexService, LoadsTheSavedIndexAtStart) {
    Tree t;
    t.files({"kept/gone-since.txt"});
    TempDir cache;
    cache.write("index.bin", encodeIndex(indexOf(t)));
    std::filesystem::remove_all(t.entry("kept"));
    NameIndexService s;
    IndexScope scope;
    scope.roots = {t.win()};
    s.start(scope, cache.at("index.bin"), std::chrono::hours(1), std::chrono::hours(1));
    s.waitReady();
    IndexSearchOptions o;
    IndexAnswer first = s.search("gone-since", o, 0);
    EXPECT_TRUE(first.ready);
    EXPECT_EQ(names(first), V{"gone-since.txt"});
    EXPECT_EQ(s.generation(), 0u);
    s.rescanNow();
    EXPECT_TRUE(s.search("gone-since", o, 0).hits.empty());
    s.stop();
}

// Many hits, of which only the first few are answered: they are those a listing of every hit
// sorted the same way would show first, whatever the field and direction, ties in index order and
// names whose lower-case form is longer (U+0130) sorted as the listing sorts them.
TEST(NameIndexService, TheFirstHitsOfManyAreThoseOfTheListingsSort) {
    Tree t;
    V names{"k-dir/", "a/Tie-k.txt", "b/tie-k.txt", "\xC4\xB0k-dotted.txt", "Ik-plain.txt", "k-Z.txt"};
    for (int i = 0; i < 40; ++i)
        names.push_back((i % 3 ? "a/" : "b/") + std::string(i % 2 ? "K-" : "k-") + std::to_string(i * 7 % 40) + ".txt");
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].back() == '/') t.write(names[i] + "inside.txt", "x");
        else
            t.write(names[i], std::string(i % 5, 'x'));
    }
    IndexScope scope;
    scope.roots = {t.win()};
    NameIndex x = buildIndex(scope);
    std::vector<fileEntry> all;
    for (uint32_t i : matchIndex(x, parseIndexQuery("k-", 0), false, 1))
        all.push_back(newFileEntry(x.path(i), std::string(x.name(i)), entryInfo(x, i)));
    ASSERT_GT(all.size(), 40u);
    TempDir cache;
    cache.write("index.bin", encodeIndex(x));
    NameIndexService s;
    s.start({}, cache.at("index.bin"), std::chrono::hours(1), std::chrono::hours(1));
    s.waitReady();
    for (std::string field : {"name", "size", "modified", "type"})
        for (std::string direction : {"asc", "desc"}) {
            std::vector<fileEntry> expected = all;
            sortItems(expected, field, direction);
            IndexSearchOptions o;
            o.sortField = field;
            o.sortDirection = direction;
            o.threads = 3;
            for (size_t limit : {size_t{5}, size_t{1000}}) {
                o.limit = limit;
                IndexAnswer a = s.search("k-", o, 0);
                EXPECT_EQ(a.total, all.size());
                V got, want;
                for (const auto& h : a.hits) got.push_back(h.Path);
                for (size_t k = 0; k < std::min(limit, expected.size()); ++k) want.push_back(expected[k].Path);
                EXPECT_EQ(got, want) << field << " " << direction << " " << limit;
            }
        }
    s.stop();
}
