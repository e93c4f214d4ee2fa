// The queue: its order, how many run at once, holding and releasing it, starting one job at once,
// and the order kept in the jobs file across a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "downloads/queue_control.h"
#include "downloads/saved_jobs.h"
#include "support/download_fixture.h"
#include "support/http_test_server.h"
#include "util/json_read.h"

namespace {

// A server that holds every answer before its first body byte, so that started jobs stay running.
struct HoldingServer {
    std::atomic<bool> holding{true};
    TestServer srv{makePayload(4096)};
    HoldingServer() {
        srv.setPlan([this](const TestRequest&) {
            Plan p;
            p.holdAfter = 0;
            p.hold = [this] { return holding.load(); };
            return p;
        });
    }
    ~HoldingServer() { holding = false; }
};

// Past the probe, every range holds after its first bytes while `holding` is true: the jobs run,
// can pause, and keep their connections open.
void holdRangesAfterFirstBytes(TestServer& srv, const std::atomic<bool>& holding) {
    srv.setPlan([&holding](const TestRequest& r) {
        Plan p;
        if (r.hasRange && r.to > 0) {
            p.holdAfter = 1024;
            p.hold = [&holding] { return holding.load(); };
        }
        return p;
    });
}

std::vector<std::string> rowOrder(Downloads& dl) {
    std::vector<std::string> ids;
    for (const auto& r : util::parseJson(downloadsJSON(dl))) ids.push_back(r["id"].get<std::string>());
    return ids;
}

std::vector<std::string> withStatus(DownloadFixture& f, const std::vector<std::string>& ids, const std::string& s) {
    std::vector<std::string> out;
    for (const auto& id : ids)
        if (f.job(id).status == s) out.push_back(id);
    return out;
}

}  // namespace

TEST(DownloadQueue, MovesKeepTheListInQueueOrder) {
    DownloadFixture f;
    HoldingServer hs;
    std::vector<std::string> ids = f.addHeld(hs.srv.url(), 4);
    EXPECT_EQ(rowOrder(*f.dl), ids) << "rows come in the order the jobs were added";

    struct Move {
        int job;
        int before;  // -1: to the end
        std::vector<int> order;
    } moves[] = {
        {3, 0, {3, 0, 1, 2}},   // to the top
        {0, 2, {3, 1, 0, 2}},   // down one
        {3, -1, {1, 0, 2, 3}},  // to the end
        {2, 2, {1, 0, 2, 3}},   // before itself: stays
    };
    auto lists = [&] {
        auto n = f.rec.names();
        return std::count(n.begin(), n.end(), "downloads_list_updated");
    };
    auto before = lists();
    for (const auto& m : moves) {
        EXPECT_TRUE(moveDownload(*f.dl, f.rec.emitter, ids[m.job], m.before < 0 ? "" : ids[m.before]));
        std::vector<std::string> want;
        for (int i : m.order) want.push_back(ids[i]);
        EXPECT_EQ(rowOrder(*f.dl), want) << "moving job " << m.job;
    }
    EXPECT_FALSE(moveDownload(*f.dl, f.rec.emitter, "nosuchid", ids[0]));
    EXPECT_EQ(lists() - before, 4) << "every move is announced";
}

TEST(DownloadQueue, StartsInQueueOrderUpToTheSetting) {
    DownloadFixture f;
    HoldingServer hs;
    std::vector<std::string> ids = f.addHeld(hs.srv.url(), 5);
    EXPECT_TRUE(withStatus(f, ids, "queued").size() == 5) << "a held queue starts nothing";

    setMaxActive(*f.dl, f.rec.emitter, 1);
    moveDownload(*f.dl, f.rec.emitter, ids[3], ids[0]);
    setQueueHeld(*f.dl, f.rec.emitter, false);
    ASSERT_TRUE(f.waitStatus(ids[3], "downloading"));
    EXPECT_EQ(withStatus(f, ids, "queued"), (std::vector<std::string>{ids[0], ids[1], ids[2], ids[4]}));

    // More places start the next jobs in order at once.
    setMaxActive(*f.dl, f.rec.emitter, 3);
    ASSERT_TRUE(f.waitStatus(ids[1], "downloading"));
    EXPECT_TRUE(f.waitStatus(ids[0], "downloading")) << "started together with ids[1], it may still be starting";
    EXPECT_EQ(withStatus(f, ids, "queued"), (std::vector<std::string>{ids[2], ids[4]}));

    // "Start now" passes the limit; only a queued job can be started so.
    EXPECT_TRUE(startDownloadNow(*f.dl, f.rec.emitter, ids[4]));
    ASSERT_TRUE(f.waitStatus(ids[4], "downloading"));
    EXPECT_EQ(f.job(ids[2]).status, "queued");
    EXPECT_FALSE(startDownloadNow(*f.dl, f.rec.emitter, ids[4]));
    EXPECT_FALSE(startDownloadNow(*f.dl, f.rec.emitter, "nosuchid"));

    // Fewer places stop nothing that runs; the queue waits until there is room.
    setMaxActive(*f.dl, f.rec.emitter, 0);
    cancelDownload(*f.dl, f.rec.emitter, ids[3]);
    ASSERT_TRUE(f.waitStatus(ids[3], "cancelled"));
    EXPECT_EQ(f.job(ids[2]).status, "queued");
}

TEST(DownloadQueue, HoldingPausesWhatRunsAndReleasingQueuesItAgain) {
    DownloadFixture f;
    TestServer srv(makePayload(static_cast<size_t>(12 * 1048576)));
    std::atomic<bool> holding{true};
    holdRangesAfterFirstBytes(srv, holding);
    setMaxActive(*f.dl, f.rec.emitter, 2);
    std::vector<std::string> ids{f.add(srv.url(), "a.bin"), f.add(srv.url(), "b.bin"), f.add(srv.url(), "c.bin")};
    ASSERT_TRUE(f.waitFor([&] { return f.job(ids[0]).resumable && f.job(ids[1]).resumable; }));

    setQueueHeld(*f.dl, f.rec.emitter, true);
    EXPECT_EQ(withStatus(f, ids, "paused"), (std::vector<std::string>{ids[0], ids[1]}));
    EXPECT_EQ(f.job(ids[2]).status, "queued");
    ASSERT_TRUE(f.waitIdle());
    EXPECT_EQ(f.job(ids[2]).status, "queued") << "a held queue starts nothing when runs end";

    holding = false;
    setQueueHeld(*f.dl, f.rec.emitter, false);
    for (const auto& id : ids) EXPECT_TRUE(f.waitCompleted(id));
}

TEST(DownloadQueue, OrderAndOwnLimitsAreKeptAcrossARestart) {
    DownloadFixture f;
    HoldingServer hs;
    f.dl->keepJobs = true;
    std::vector<std::string> ids = f.addHeld(hs.srv.url(), 3);
    moveDownload(*f.dl, f.rec.emitter, ids[2], ids[0]);
    setJobSpeedLimit(*f.dl, f.rec.emitter, ids[1], 65536);
    const ExpectedDigest md5{platform::DigestKind::md5, std::string(16, '\x5a')};
    {
        std::lock_guard lk(f.dl->dlMu);
        f.dl->downloads.at(ids[0])->Expected = {md5};
    }
    moveDownload(*f.dl, f.rec.emitter, ids[0], ids[1]);  // a change of the list saves the file
    std::vector<std::string> order = rowOrder(*f.dl);

    f.restart();
    restoreJobs(*f.dl);
    EXPECT_EQ(rowOrder(*f.dl), order);
    std::lock_guard lk(f.dl->dlMu);
    EXPECT_EQ(f.dl->downloads.at(ids[1])->limit.rate(), 65536);
    EXPECT_EQ(f.dl->downloads.at(ids[0])->limit.rate(), 0);
    EXPECT_EQ(f.dl->downloads.at(ids[0])->Expected, std::vector<ExpectedDigest>{md5}) << "the checksum to check";
    EXPECT_TRUE(f.dl->downloads.at(ids[1])->Expected.empty());
}

TEST(DownloadQueue, AJobsFileOfAnEarlierVersionLoadsInItsOrder) {
    DownloadFixture f;
    std::string a = f.folder() + "\\a.bin", b = f.folder() + "\\b.bin";
    util::Json file = util::Json::array();
    for (const auto& [id, path] : {std::pair{"0000000b", b}, std::pair{"0000000a", a}})
        file.push_back({{"id", id}, {"url", "http://h/f.bin"}, {"path", path}, {"status", "paused"}, {"info", ""},
                        {"total", 0}, {"segments", 0}, {"resumable", false}, {"error", ""}});
    f.home.write(".oskelifile_download_jobs.json", util::dumpJson(file, 4));
    restoreJobs(*f.dl);
    EXPECT_EQ(rowOrder(*f.dl), (std::vector<std::string>{"0000000b", "0000000a"}));
    std::lock_guard lk(f.dl->dlMu);
    EXPECT_EQ(f.dl->downloads.at("0000000b")->limit.rate(), 0);
}

TEST(DownloadQueue, JobsToOneServerShareItsConnections) {
    DownloadFixture f;
    f.dl->mostPerHost = 6;
    f.dl->tuning.stallSeconds = 60;  // held connections are no stalled ones here
    setMaxActive(*f.dl, f.rec.emitter, 3);
    TestServer srv(makePayload(static_cast<size_t>(12 * 1048576)));
    std::atomic<bool> holding{true};
    holdRangesAfterFirstBytes(srv, holding);
    std::vector<std::string> ids = f.addHeld(srv.url(), 3);
    // One after the other: each run's probe is over before the next one starts.
    auto rangesOpen = [&](size_t n) { return f.waitFor([&] { return srv.openConnections() == n; }); };
    startDownloadNow(*f.dl, f.rec.emitter, ids[0]);
    ASSERT_TRUE(rangesOpen(4)) << "a 12 MiB file takes four connections";
    startDownloadNow(*f.dl, f.rec.emitter, ids[1]);
    ASSERT_TRUE(rangesOpen(6)) << "the second job gets what is left of the server's places";
    startDownloadNow(*f.dl, f.rec.emitter, ids[2]);
    // The third waits for a place once its probe has found the file's size.
    ASSERT_TRUE(f.waitFor([&] { return f.job(ids[2]).total > 0; }));
    EXPECT_TRUE(f.waitFor([&] { return srv.openConnections() == 6; })) << "the probe's connection ends";

    holding = false;
    for (const auto& id : ids) EXPECT_TRUE(f.waitCompleted(id));
    EXPECT_EQ(f.home.read("dl/q2.bin"), makePayload(static_cast<size_t>(12 * 1048576)));
    // Held open until now, more connections of the third job would all have counted at once.
    EXPECT_LE(srv.peakConnections(), 7u) << "six ranges and at most one probe";
    std::lock_guard lk(f.dl->dlMu);
    EXPECT_TRUE(f.dl->hostConnections.empty()) << "every place is given back";
}
