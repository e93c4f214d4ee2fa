// A straggling range never holds a download back: split in flight, a second connection for a
// range that stands still, resume after a split. The range table's rules, then whole runs against
// the loopback server with one range held back.
#include <gtest/gtest.h>

#include <atomic>

#include "downloads/part_file.h"
#include "downloads/range_table.h"
#include "support/download_fixture.h"
#include "support/http_test_server.h"

namespace {
constexpr int64_t MB = 1048576;
constexpr int64_t kTotal = 10 * MB;           // four ranges of kRange bytes
constexpr int64_t kRange = kTotal / 4;
constexpr int64_t kFirst = 100000;            // what the held range delivers before it is held

TransferTuning tuning() {
    TransferTuning t;
    t.minSplit = 100;
    t.splitMinTime = std::chrono::milliseconds(0);
    return t;
}

SteadyTime at(int ms) { return SteadyTime{} + std::chrono::hours(1) + std::chrono::milliseconds(ms); }

// The table holds one range [0, len - 1] taken by a first connection at time `at(0)`.
RangeSlot& oneTakenRange(RangeTable& table, int64_t len) {
    table.reset({{0, len - 1, 0}});
    std::lock_guard lk(table.mu);
    RangeWork w = table.nextLocked(0, at(0), tuning());
    return *w.slot;
}

int64_t done(RangeTable& table, RangeSlot& slot, int64_t pos, int64_t n, SteadyTime when = at(0)) {
    PieceClaim c = table.claim(slot, pos, n);
    int64_t sum = 0;
    table.wrote(slot, c, true, when, sum);
    return c.count;
}
}  // namespace

TEST(RangeTable, SplitLength) {
    struct Case {
        const char* what;
        int64_t left;
        double running, fresh;
        int64_t len;
    } cases[] = {
        {"too short to split", 199, 10, 10, 0},
        {"just long enough", 200, 10, 10, 100},
        {"equal rates: half, the odd byte to the new end", 1001, 10, 10, 501},
        {"running faster: still half", 1000, 40, 10, 500},
        {"running rate unknown: half", 1000, -1, 10, 500},
        {"standing still: half", 1000, 0, 10, 500},
        {"running at a quarter: both end together", 1000, 10, 30, 750},
        {"running at almost nothing: it keeps a quarter of the minimum", 1000, 0.001, 1000, 1000 - 25},
        {"short, but the running connection is slow: the new one takes the minimum or more", 150, 1, 9, 125},
        {"short and slow, but the new part would be under the minimum", 120, 1, 9, 0},
        {"short, at equal rates", 150, 9, 9, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(splitLength(c.left, c.running, c.fresh, 100), c.len) << c.what;
}

TEST(RangeTable, TwoConnectionsOnARangeWriteEachByteOnce) {
    RangeTable table;
    RangeSlot& slot = oneTakenRange(table, 100);
    struct Step {
        const char* what;
        int64_t pos, n;
        int64_t at, count;
        bool finished, gap;
    } steps[] = {
        {"first piece", 0, 50, 0, 50, false, false},
        {"the other connection's piece, all written already", 0, 30, 0, 0, false, false},
        {"a piece that overlaps the written part: only its new bytes", 20, 60, 50, 30, false, false},
        {"a piece past the next byte cannot be used", 90, 5, 0, 0, false, true},
        {"past the end: cut at the end", 80, 500, 80, 20, false, false},
        {"the range is complete", 100, 10, 0, 0, true, false},
    };
    for (const auto& s : steps) {
        PieceClaim c = table.claim(slot, s.pos, s.n);
        EXPECT_EQ(c.finished, s.finished) << s.what;
        EXPECT_EQ(c.gap, s.gap) << s.what;
        EXPECT_EQ(c.count, s.count) << s.what;
        if (c.count > 0) {
            EXPECT_EQ(c.at, s.at) << s.what;
        }
        int64_t sum = 0;
        table.wrote(slot, c, true, at(0), sum);
        EXPECT_LE(sum, 100) << s.what;
    }
    EXPECT_EQ(table.done(), 100);
    // A failed write counts nothing.
    RangeTable other;
    RangeSlot& o = oneTakenRange(other, 100);
    PieceClaim c = other.claim(o, 0, 40);
    int64_t sum = -1;
    EXPECT_FALSE(other.wrote(o, c, false, at(0), sum));
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(other.claim(o, 0, 40).count, 40);
}

TEST(RangeTable, ARangeStandingStillIsWorthSplittingHoweverLongTheMinimumTime) {
    TransferTuning t = tuning();
    t.splitMinTime = std::chrono::hours(1);
    RangeTable table;
    table.reset({{0, 999, 0}});
    std::unique_lock lk(table.mu);
    ASSERT_EQ(table.nextLocked(0, at(0), t).kind, RangeWork::Fetch);
    // Too young to judge, at the asking connection's rate: far under an hour.
    EXPECT_EQ(table.nextLocked(1000, at(500), t).kind, RangeWork::Wait);
    // Nothing in over a second: it may never end, so it is split.
    RangeWork w = table.nextLocked(1000, at(1500), t);
    ASSERT_EQ(w.kind, RangeWork::Fetch);
    EXPECT_EQ(w.slot->s.Start, 500);
}

TEST(RangeTable, WhatAConnectionDoesNext) {
    TransferTuning t = tuning();
    t.endgameStall = std::chrono::milliseconds(5000);
    RangeTable table;
    table.reset({{0, 999, 0}, {1000, 1999, 1000}});
    std::unique_lock lk(table.mu);
    RangeWork first = table.nextLocked(0, at(0), t);
    ASSERT_EQ(first.kind, RangeWork::Fetch);
    EXPECT_EQ(first.slot->s.Start, 0);  // the range nobody had; the complete one is nobody's business
    lk.unlock();

    // A write in progress up to byte 300: the split point lies past it.
    RangeSlot& slow = *first.slot;
    PieceClaim c = table.claim(slow, 0, 300);
    lk.lock();
    RangeWork split = table.nextLocked(0, at(100), t);
    ASSERT_EQ(split.kind, RangeWork::Fetch);
    EXPECT_EQ(split.slot->s.Start, 650);  // half of the 700 bytes nobody had claimed
    EXPECT_EQ(split.slot->s.End, 999);
    EXPECT_EQ(slow.s.End, 649);
    lk.unlock();
    int64_t sum = 0;
    table.wrote(slow, c, true, at(150), sum);

    // Left: 350 and 350 bytes, too short to split again with a minimum of 200 each.
    t.minSplit = 200;
    lk.lock();
    EXPECT_EQ(table.nextLocked(0, at(200), t).kind, RangeWork::Wait);
    // Standing still 5 s: a second connection, once per range.
    RangeWork dup = table.nextLocked(0, at(100 + 5000), t);
    ASSERT_EQ(dup.kind, RangeWork::Duplicate);
    EXPECT_EQ(dup.slot->s.Start, 650);  // taken at 100 ms and never moved; the first one moved at 150 ms
    EXPECT_EQ(table.nextLocked(0, at(100 + 5000), t).kind, RangeWork::Wait);
    RangeWork second = table.nextLocked(0, at(150 + 5000), t);
    ASSERT_EQ(second.kind, RangeWork::Duplicate);
    EXPECT_EQ(second.slot->s.Start, 0);
    EXPECT_EQ(table.nextLocked(0, at(100 + 9000), t).kind, RangeWork::Wait);  // never a third
    lk.unlock();
    done(table, slow, 300, 350);
    done(table, *split.slot, 650, 350);
    lk.lock();
    EXPECT_EQ(table.nextLocked(0, at(100 + 9000), t).kind, RangeWork::Finished);
    EXPECT_EQ(table.doneSum, 2000);
}

TEST(RangeTable, AConnectionThatGivesUpLeavesItsRangeToNobody) {
    RangeTable table;
    RangeSlot& slot = oneTakenRange(table, 100);
    table.release(slot, true);
    std::lock_guard lk(table.mu);
    EXPECT_EQ(table.nextLocked(0, at(10), tuning()).kind, RangeWork::Finished);
}

TEST(RangeTable, AConnectionFarSlowerThanTheOthersIsAStraggler) {
    TransferTuning t = tuning();
    t.minSplit = 1 << 30;  // four ranges, no split
    t.stragglerAfter = std::chrono::milliseconds(2000);
    struct Case {
        const char* what;
        std::vector<int64_t> bytes;  // written on each range by 3 s; the first is the one judged
        int askAtMs;
        int restarts;
        bool straggling;
    } cases[] = {
        {"an eighth of the others", {125, 1000, 1000, 1000}, 3000, 0, true},
        {"a third of the others", {333, 1000, 1000, 1000}, 3000, 0, false},
        {"too young to judge", {10, 1000, 1000, 1000}, 1500, 0, false},
        {"too few others to tell a slow connection from a slow server", {10, 1000, 1000}, 3000, 0, false},
        {"already sent again as often as allowed", {10, 1000, 1000, 1000}, 3000, 2, false},
    };
    for (const auto& c : cases) {
        RangeTable table;
        std::vector<segState> segs;
        for (size_t i = 0; i < c.bytes.size(); ++i) segs.push_back({int64_t(i) * 10000, int64_t(i) * 10000 + 9999, 0});
        table.reset(segs);
        std::vector<RangeSlot*> taken;
        {
            std::lock_guard lk(table.mu);
            for (size_t i = 0; i < c.bytes.size(); ++i) taken.push_back(table.nextLocked(0, at(0), t).slot);
        }
        for (size_t i = 0; i < c.bytes.size(); ++i) done(table, *taken[i], taken[i]->s.Start, c.bytes[i], at(c.askAtMs));
        taken[0]->restarts = c.restarts;
        EXPECT_EQ(table.straggling(*taken[0], at(c.askAtMs), t), c.straggling) << c.what;
        EXPECT_FALSE(table.straggling(*taken[1], at(c.askAtMs), t)) << c.what;
    }
    // Sent again, it is judged afresh.
    RangeTable table;
    table.reset({{0, 9999, 0}, {10000, 19999, 0}, {20000, 29999, 0}, {30000, 39999, 0}});
    std::vector<RangeSlot*> taken;
    {
        std::lock_guard lk(table.mu);
        for (int i = 0; i < 4; ++i) taken.push_back(table.nextLocked(0, at(0), t).slot);
    }
    for (int i = 0; i < 4; ++i) done(table, *taken[i], taken[i]->s.Start, i == 0 ? 10 : 1000, at(3000));
    ASSERT_TRUE(table.straggling(*taken[0], at(3000), t));
    table.restarted(*taken[0], at(3000));
    EXPECT_FALSE(table.straggling(*taken[0], at(4000), t));
}

TEST(RangeTable, ResumeListFoldsCompleteRangesIntoTheNext) {
    RangeTable table;
    // Made in split order; the resume file lists them in file order.
    table.reset({{0, 9, 10}, {20, 29, 10}, {10, 19, 3}, {30, 39, 10}, {40, 49, 0}});
    auto segs = table.snapshot();
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_EQ((std::vector<int64_t>{segs[0].Start, segs[0].End, segs[0].Done}), (std::vector<int64_t>{0, 19, 13}));
    EXPECT_EQ((std::vector<int64_t>{segs[1].Start, segs[1].End, segs[1].Done}), (std::vector<int64_t>{20, 49, 20}));
    // What the resume file reader accepts.
    auto back = decodePart(encodePart(partInfo{"u", 50, segs}));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Segs.size(), 2u);
}

namespace {
// One download of kTotal bytes whose first range delivers kFirst bytes and is then held while
// `holding` is true; its other ranges come at full speed.
struct HeldRange {
    std::string payload = makePayload(kTotal, 61);
    TestServer srv{payload};
    std::atomic<bool> holding{true};
    std::atomic<int64_t> splitAt{-1};  // start of the GET that took over the end of the first range
    std::function<void(Plan&, const TestRequest&)> more;  // extra for the tests

    HeldRange() {
        srv.setPlan([this](const TestRequest& r) {
            Plan p;
            if (r.method != "GET" || r.to == 0) return p;
            if (r.from == 0) {
                p.holdAfter = kFirst;
                p.hold = [this] { return holding.load(); };
            } else if (r.from > kFirst && r.from < kRange) {
                splitAt = r.from;
            }
            if (more) more(p, r);
            return p;
        });
    }
    int64_t fileGetsFrom(int64_t from) {
        int n = 0;
        for (auto& r : srv.requests()) n += r.method == "GET" && r.from == from && r.to != 0;
        return n;
    }
};

void setUp(DownloadFixture& f) {
    f.dl->tuning.stallSeconds = 30;  // the held range is silent for a while without failing
    f.dl->tuning.splitMinTime = TransferTuning{}.splitMinTime;
    f.dl->tuning.minSplit = TransferTuning{}.minSplit;
}

void expectProgressWithinTotal(DownloadFixture& f) {
    std::lock_guard lk(f.rec.mu);
    for (auto& s : f.rec.got)
        if (s.name == "download_progress") {
            EXPECT_LE(s.args[6].get<int64_t>(), kTotal);
        }
}
}  // namespace

TEST(Resplit, ASlowRangeIsSplitInFlightAndNothingPastItsNewEndIsWritten) {
    HeldRange h;
    // Past the split point the held connection sends other bytes than the file's: written there,
    // they would show.
    h.more = [&h](Plan& p, const TestRequest& r) {
        if (r.from == 0) p.alterFrom = [&h] { return h.splitAt.load(); };
    };
    DownloadFixture f;
    setUp(f);
    f.dl->tuning.endgameStall = std::chrono::hours(1);  // a split only, no second connection
    std::string id = f.add(h.srv.url(), "split.bin");
    // Everything but what the held connection kept is written: then it is let go.
    ASSERT_TRUE(f.waitFor([&] {
        int64_t s = h.splitAt.load();
        return s > 0 && f.job(id).done == kTotal - (s - kFirst);
    }));
    int64_t split = h.splitAt.load();
    EXPECT_GE(kRange - split, MB);                   // the new connection took at least 1 MiB
    EXPECT_GE(kRange - split, (kRange - kFirst) / 2);  // and at least half of what was left
    h.holding = false;
    ASSERT_TRUE(f.waitCompleted(id));
    EXPECT_EQ(sha256Hex(f.home.read("dl/split.bin")), sha256Hex(h.payload));
    EXPECT_FALSE(f.home.exists("dl/split.bin.oskdl"));
    auto reqs = h.srv.requests();
    EXPECT_TRUE(std::any_of(reqs.begin(), reqs.end(),
                            [&](auto& r) { return r.from == split && r.to == kRange - 1; }));
    expectProgressWithinTotal(f);
}

TEST(Resplit, ARangeStandingStillGetsASecondConnectionAndTheFirstToEndWins) {
    struct Case {
        const char* what;
        bool originalWins;  // the held connection is let go when the second one starts, which is slow
    } cases[] = {{"the second connection wins", false}, {"the first connection wins", true}};
    for (const auto& c : cases) {
        HeldRange h;
        h.more = [&](Plan& p, const TestRequest& r) {
            if (r.from != kFirst) return;
            if (c.originalWins) {
                p.bytesPerSecond = 50000;  // would take almost a minute
                h.holding = false;
            }
        };
        DownloadFixture f;
        setUp(f);
        f.dl->tuning.minSplit = kTotal;  // no split: only the end-game
        f.dl->tuning.endgameStall = std::chrono::milliseconds(200);
        std::string id = f.add(h.srv.url(), "dup.bin");
        ASSERT_TRUE(f.waitCompleted(id)) << c.what;
        EXPECT_EQ(sha256Hex(f.home.read("dl/dup.bin")), sha256Hex(h.payload)) << c.what;
        EXPECT_EQ(h.fileGetsFrom(kFirst), 1) << c.what;  // one second connection, from where the range stood
        // The loser is stopped: its connection closes.
        EXPECT_TRUE(f.waitFor([&] { return h.srv.openConnections() == 0; })) << c.what;
        ASSERT_TRUE(f.waitIdle()) << c.what;
        expectProgressWithinTotal(f);
        h.holding = false;
    }
}

TEST(Resplit, AResumeAfterASplitFetchesOnlyWhatIsMissing) {
    HeldRange h;
    DownloadFixture f;
    setUp(f);
    f.dl->tuning.endgameStall = std::chrono::hours(1);
    std::string id = f.add(h.srv.url(), "resume.bin");
    ASSERT_TRUE(f.waitFor([&] {
        int64_t s = h.splitAt.load();
        return s > 0 && f.job(id).done == kTotal - (s - kFirst);
    }));
    int64_t split = h.splitAt.load();
    pauseDownload(*f.dl, f.rec.emitter, id);
    ASSERT_TRUE(f.waitIdle());
    f.restart();

    // The resume file, as the reader of any version takes it, records the split.
    auto part = loadPart(f.nativeTarget("resume.bin"));
    ASSERT_TRUE(part);
    ASSERT_EQ(part->Segs.size(), 2u);
    EXPECT_EQ(part->Segs[0].Start, 0);
    EXPECT_EQ(part->Segs[0].End, split - 1);
    EXPECT_EQ(part->Segs[0].Done, kFirst);
    EXPECT_TRUE(part->Segs[1].complete());
    EXPECT_EQ(part->Segs[1].Start, split);

    h.holding = false;
    ASSERT_TRUE(f.waitFor([&] { return h.srv.openConnections() == 0; }));
    int64_t sentBefore = h.srv.bodyBytesSent();
    size_t reqBefore = h.srv.requests().size();
    std::string again = f.add(h.srv.url(), "resume.bin");
    ASSERT_TRUE(f.waitCompleted(again));
    EXPECT_EQ(sha256Hex(f.home.read("dl/resume.bin")), sha256Hex(h.payload));
    EXPECT_EQ(h.srv.bodyBytesSent() - sentBefore, split - kFirst);
    auto reqs = h.srv.requests();
    for (size_t i = reqBefore; i < reqs.size(); ++i) {
        if (reqs[i].method != "GET" || reqs[i].to == 0) continue;
        EXPECT_EQ(reqs[i].from, kFirst);
        EXPECT_EQ(reqs[i].to, split - 1);
    }
}

TEST(Resplit, AFarSlowerRequestIsSentAgainFromWhereItStands) {
    struct Case {
        const char* what;
        int64_t firstRate;  // bytes per second of the first request for byte 0; the others get 800 kB/s
        int getsFromZeroRange;  // GETs within the first range
    } cases[] = {
        {"an eighth of the others' rate: sent again once", 100000, 2},
        {"the same rate as the others: never sent again", 800000, 1},
    };
    for (const auto& c : cases) {
        constexpr int64_t total = 8 * MB, range = total / 4;  // four connections of about 2.6 s each
        std::string payload = makePayload(total, 67);
        TestServer srv{payload};
        std::atomic<int> firstGets{0};
        srv.setPlan([&](const TestRequest& r) {
            Plan p;
            if (r.method != "GET" || r.to == 0) return p;
            p.bytesPerSecond = 800000;
            if (r.from == 0 && firstGets++ == 0) p.bytesPerSecond = c.firstRate;
            return p;
        });
        DownloadFixture f;
        f.dl->tuning.stragglerAfter = std::chrono::milliseconds(1000);
        std::string id = f.add(srv.url(), "straggler.bin");
        ASSERT_TRUE(f.waitCompleted(id)) << c.what;
        EXPECT_EQ(sha256Hex(f.home.read("dl/straggler.bin")), sha256Hex(payload)) << c.what;
        int gets = 0;
        int64_t restartFrom = -1;
        for (auto& r : srv.requests()) {
            if (r.method != "GET" || r.to == 0 || r.from >= range) continue;
            ++gets;
            if (r.from > 0) restartFrom = r.from;
        }
        EXPECT_EQ(gets, c.getsFromZeroRange) << c.what;
        if (c.getsFromZeroRange == 2) {
            // From where the slow request stood: after its first bytes, and it was not far.
            EXPECT_GT(restartFrom, 0) << c.what;
            EXPECT_LT(restartFrom, range / 2) << c.what;
        }
        // The slow request's bytes are not fetched twice.
        EXPECT_LE(srv.bodyBytesSent(), total + c.firstRate) << c.what;
    }
}
