#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include "fs/contents_search.h"
#include "support/search_tree.h"
#include "util/json_read.h"

namespace {

using V = std::vector<std::string>;

struct Found {
    V paths;  // relative to the tree, sorted
    std::vector<ContentsHit> hits;
    bool complete = false;
};

Found look(const Tree& t, const std::string& text, ContentsLimits limits = {}) {
    Found f;
    limits.threads = 3;
    f.complete = searchContents(
        t.win(), text, limits, [] { return false; },
        [&](std::vector<ContentsHit>&& batch) {
            for (auto& h : batch) f.hits.push_back(std::move(h));
        });
    f.paths = t.rel([&] {
        std::vector<fileEntry> e;
        for (const auto& h : f.hits) e.push_back(h.entry);
        return e;
    }());
    std::sort(f.paths.begin(), f.paths.end());
    return f;
}

}  // namespace

// Text files holding the literal in any ASCII case are found with the line that holds it; binary
// files, archives, hidden items (while they are not shown), links and what lies past the byte
// limit are not.
TEST(ContentsSearch, FindsTheLiteralInTextFilesOnly) {
    Tree t;
    t.write("src/main.cpp", "int main() {\n  return NeedleValue;\r\n}\n");
    t.write("src/deep/notes.md", "first\nsecond line with a needle\n");
    t.write("src/other.txt", "nothing to see\n");
    t.write("blob.bin", std::string("needle\0binary", 13));
    t.write("pack.zip", "needle in an archive's bytes");
    t.write(".hidden/secret.txt", "needle");
    t.write("late.txt", std::string(5000, 'x') + "needle");
    t.write("$RECYCLE.BIN/thrown.txt", "needle");
    // A link to a folder is not entered (where one can be made: not by wine's mingw runtime).
    std::error_code ec;
    std::filesystem::create_directory_symlink(t.entry("src"), t.entry("link"), ec);
    ContentsLimits limits;
    limits.maxFileBytes = 4096;
    Found f = look(t, "NEEDLE", limits);
    EXPECT_TRUE(f.complete);
    EXPECT_EQ(f.paths, (V{"src/deep/notes.md", "src/main.cpp"}));
    for (const auto& h : f.hits) {
        if (h.entry.Name == "main.cpp") {
            EXPECT_EQ(h.line, "  return NeedleValue;");
            EXPECT_EQ(h.lineNo, 2);
        } else {
            EXPECT_EQ(h.line, "second line with a needle");
            EXPECT_EQ(h.lineNo, 2);
        }
    }
    limits.showHidden = true;
    limits.maxFileBytes = 8192;
    EXPECT_EQ(look(t, "needle", limits).paths,
              (V{".hidden/secret.txt", "late.txt", "src/deep/notes.md", "src/main.cpp"}));
}

TEST(ContentsSearch, StopsAtTheHitLimitAndWhenCancelled) {
    Tree t;
    for (int i = 0; i < 40; ++i) t.write("f" + std::to_string(i) + ".txt", "match here");
    ContentsLimits limits;
    limits.maxHits = 5;
    Found f = look(t, "match", limits);
    EXPECT_FALSE(f.complete);
    EXPECT_EQ(f.hits.size(), 5u);

    // Cancelled after the first file: nothing more is read.
    std::atomic<int> asked{0};
    size_t delivered = 0;
    bool complete = searchContents(
        t.win(), "match", ContentsLimits{}, [&] { return ++asked > 1; },
        [&](std::vector<ContentsHit>&& b) { delivered += b.size(); });
    EXPECT_FALSE(complete);
    EXPECT_LE(delivered, 1u);
}

// A newer search ends the one before: the older delivers no end, the newer one does.
TEST(ContentsSearch, ANewerSearchReplacesTheOlder) {
    Tree t;
    for (int i = 0; i < 200; ++i) t.write("d" + std::to_string(i % 10) + "/f" + std::to_string(i) + ".txt", "word");
    std::mutex mu;
    std::condition_variable cv;
    std::vector<std::string> ends;
    bool secondStarted = false;
    ContentsState st;
    auto deliverAs = [&](std::string name) {
        return [&, name](std::vector<ContentsHit>&&, bool done) {
            std::unique_lock lk(mu);
            // The first search holds on at its first batch until the second has begun.
            if (!done) {
                if (name == "first") cv.wait(lk, [&] { return secondStarted; });
                return;
            }
            ends.push_back(name);
        };
    };
    startContentsSearch(st, t.win(), "word", ContentsLimits{}, deliverAs("first"));
    startContentsSearch(st, t.win(), "word", ContentsLimits{}, deliverAs("second"));
    {
        std::lock_guard lk(mu);
        secondStarted = true;
    }
    cv.notify_all();
    st.waitIdle();
    std::lock_guard lk(mu);
    EXPECT_EQ(ends, V{"second"});
}

TEST(ContentsSearch, HitsAreEncodedWithTheirLine) {
    ContentsHit h;
    h.entry.Name = "a.txt";
    h.entry.Path = "C:\\a.txt";
    h.line = "say \"hi\"\xff";
    h.lineNo = 7;
    std::string json = encodeContentsHits({h});
    util::Json j = util::parseJson(json);
    ASSERT_TRUE(j.is_array());
    EXPECT_EQ(j[0]["path"], "C:\\a.txt");
    EXPECT_EQ(j[0]["line"], "say \"hi\"\xef\xbf\xbd");
    EXPECT_EQ(j[0]["line_no"], 7);
    EXPECT_EQ(encodeContentsHits({}), "[]");
}
