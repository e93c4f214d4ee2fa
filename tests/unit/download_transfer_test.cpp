// Whole transfer runs against the loopback server: completion, pause and resume across a restart,
// the resume check, cancel, the retry schedule, the queue rule, stopping, deleting.
#include <gtest/gtest.h>

#include "downloads/part_file.h"
#include "support/download_fixture.h"
#include "support/http_test_server.h"
#include "util/json_read.h"

namespace {
constexpr int64_t MB = 1048576;

Plan slow(int64_t bytesPerSecond) {
    Plan p;
    p.bytesPerSecond = bytesPerSecond;
    return p;
}

int64_t doneIn(const partInfo& p) {
    int64_t d = 0;
    for (const auto& s : p.Segs) d += s.Done;
    return d;
}

// Every range's recorded bytes equal the payload's: what the resume file claims is on disk.
void expectRecordedBytesRight(const std::string& file, const partInfo& p, const std::string& payload) {
    for (const auto& s : p.Segs)
        EXPECT_EQ(file.substr(s.Start, s.Done), payload.substr(s.Start, s.Done)) << "range at " << s.Start;
}
}  // namespace

TEST(Transfer, SegmentedDownloadCompletesByteExact) {
    DownloadFixture f;
    std::string payload = makePayload(10 * MB + 3);
    TestServer srv(payload);
    std::string id = f.add(srv.url(), "big.bin");
    ASSERT_TRUE(f.waitCompleted(id));
    EXPECT_EQ(sha256Hex(f.home.read("dl/big.bin")), sha256Hex(payload));
    EXPECT_FALSE(f.home.exists("dl/big.bin.oskdl"));
    EXPECT_FALSE(f.job(id).present);
    EXPECT_EQ(srv.bodyBytesSent(), static_cast<int64_t>(payload.size()));

    std::vector<std::string> ranges;
    for (auto& r : srv.requests()) {
        EXPECT_EQ(r.headers["user-agent"], "Mozilla/5.0");
        EXPECT_EQ(r.headers.count("accept"), 0u);
        if (r.method == "GET") ranges.push_back(r.headers["range"]);
    }
    std::sort(ranges.begin(), ranges.end());
    EXPECT_EQ(ranges, (std::vector<std::string>{"bytes=0-2621439", "bytes=2621440-5242879",
                                                "bytes=5242880-7864319", "bytes=7864320-10485762"}));
    ASSERT_TRUE(f.waitIdle());
    auto names = f.rec.names();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "downloads_list_updated");
    EXPECT_EQ(names.back(), "download_complete");
    auto done = std::find_if(f.rec.got.begin(), f.rec.got.end(), [](auto& s) { return s.name == "download_complete"; });
    ASSERT_NE(done, f.rec.got.end());
    EXPECT_EQ(done->args.dump(), util::Json::array({id, "completed", "big.bin"}).dump());
    util::Json hist = util::parseJson(f.home.read(".oskelifile_downloads.json"));
    EXPECT_EQ(hist[0]["id"], id);
    EXPECT_EQ(hist[0]["path"], f.folder() + "\\big.bin");
}

TEST(Transfer, FollowsRedirects) {
    DownloadFixture f;
    std::string payload = makePayload(300000);
    TestServer srv(payload);
    srv.setPlan([&](const TestRequest& r) {
        Plan p;
        if (r.target == "/old") p.redirectTo = srv.url("/file");
        return p;
    });
    std::string id = f.add(srv.url("/old"), "r.bin");
    ASSERT_TRUE(f.waitCompleted(id));
    EXPECT_EQ(f.home.read("dl/r.bin"), payload);
}

TEST(Transfer, PauseThenRestartResumesWithOnlyMissingBytes) {
    std::string payload = makePayload(10 * MB, 3);
    TestServer srv(payload);
    srv.setPlan([](const TestRequest&) { return slow(2 * MB); });
    DownloadFixture f;
    std::string id = f.add(srv.url(), "p.bin");
    ASSERT_TRUE(f.waitFor([&] { return f.job(id).done >= 2 * MB; }));
    pauseDownload(*f.dl, f.rec.emitter, id);
    EXPECT_EQ(f.job(id).status, "paused");
    ASSERT_TRUE(f.waitIdle());
    EXPECT_EQ(f.job(id).info.rfind("Paused \u2014 ", 0), 0u);

    f.restart();  // a new engine over the same files
    auto part = loadPart(f.nativeTarget("p.bin"));
    ASSERT_TRUE(part);
    int64_t had = doneIn(*part);
    ASSERT_GT(had, 0);
    ASSERT_LT(had, 10 * MB);
    expectRecordedBytesRight(f.home.read("dl/p.bin"), *part, payload);

    srv.setPlan(nullptr);
    // The paused run's connections may still be counting bytes until the server notices.
    ASSERT_TRUE(f.waitFor([&] { return srv.openConnections() == 0; }));
    int64_t sentBefore = srv.bodyBytesSent();
    size_t reqBefore = srv.requests().size();
    std::string again = f.add(srv.url(), "p.bin");
    ASSERT_TRUE(f.waitCompleted(again));
    EXPECT_EQ(sha256Hex(f.home.read("dl/p.bin")), sha256Hex(payload));
    EXPECT_EQ(srv.bodyBytesSent() - sentBefore, 10 * MB - had);
    auto reqs = srv.requests();
    for (size_t i = reqBefore; i < reqs.size(); ++i) {
        if (reqs[i].method != "GET") continue;
        bool atResumePoint = false;
        for (const auto& s : part->Segs) atResumePoint |= reqs[i].from == s.Start + s.Done;
        EXPECT_TRUE(atResumePoint) << reqs[i].headers["range"];
    }
}

TEST(Transfer, RetryRightAfterPauseWaitsForTheStoppingRun) {
    std::string payload = makePayload(10 * MB, 31);
    TestServer srv(payload);
    srv.setPlan([](const TestRequest&) { return slow(MB); });
    DownloadFixture f;
    std::string id = f.add(srv.url(), "rp.bin");
    ASSERT_TRUE(f.waitFor([&] { return f.job(id).done >= MB; }));
    pauseDownload(*f.dl, f.rec.emitter, id);
    retryDownload(*f.dl, f.rec.emitter, id);  // the first run is still stopping
    // The first run steps aside and a new run takes the job over, probing again.
    auto heads = [&] {
        int n = 0;
        for (auto& r : srv.requests()) n += r.method == "HEAD";
        return n;
    };
    ASSERT_TRUE(f.waitFor([&] { return heads() == 2 && f.job(id).status == "downloading"; }));
    ASSERT_TRUE(f.waitCompleted(id));
    ASSERT_TRUE(f.waitIdle());
    EXPECT_EQ(sha256Hex(f.home.read("dl/rp.bin")), sha256Hex(payload));
    int completions = 0;
    for (auto& s : f.rec.got) completions += s.name == "download_complete";
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(f.home.exists("dl/rp.bin.oskdl"));
}

TEST(Transfer, ResumeFileLeftByAKilledProgram) {
    // As a killed program leaves things: the file at full length, the resume file from its last save.
    std::string payload = makePayload(10 * MB, 5);
    TestServer srv(payload);
    DownloadFixture f;
    partInfo part{srv.url(), 10 * MB, planSegments(10 * MB)};
    std::string file(10 * MB, '\0');
    for (auto& s : part.Segs) {
        s.Done = (s.End - s.Start + 1) / 3;
        file.replace(s.Start, s.Done, payload.substr(s.Start, s.Done));
    }
    f.home.write("dl/k.bin", file);
    f.home.write("dl/k.bin.oskdl", encodePart(part));
    std::string id = f.add(srv.url(), "k.bin");
    ASSERT_TRUE(f.waitCompleted(id));
    EXPECT_EQ(sha256Hex(f.home.read("dl/k.bin")), sha256Hex(payload));
    EXPECT_EQ(srv.bodyBytesSent(), 10 * MB - doneIn(part));
}

TEST(Transfer, ResumeFileOfAnotherUrlOrSizeGivesFreshStart) {
    // The unfinished download of another URL is not this job's: it stays, and the job takes the
    // next free name. One of this URL whose size changed on the server is started afresh in place.
    struct Case {
        const char* what;
        std::string urlSuffix;
        int64_t total;
        const char* target;
    } cases[] = {{"another url", "x", 10 * MB, "o (1).bin"}, {"another size", "", 10 * MB + 1, "o.bin"}};
    for (auto& c : cases) {
        std::string payload = makePayload(10 * MB, 9);
        TestServer srv(payload);
        DownloadFixture f;
        partInfo part{srv.url() + c.urlSuffix, c.total, planSegments(c.total)};
        for (auto& s : part.Segs) s.Done = 1000;
        const std::string old(10 * MB + 5, 'z');
        f.home.write("dl/o.bin", old);
        f.home.write("dl/o.bin.oskdl", encodePart(part));
        std::string id = f.add(srv.url(), "o.bin");
        ASSERT_TRUE(f.waitCompleted(id)) << c.what;
        EXPECT_EQ(sha256Hex(f.home.read(std::string("dl/") + c.target)), sha256Hex(payload)) << c.what;  // emptied, then sized
        EXPECT_EQ(srv.bodyBytesSent(), 10 * MB) << c.what;
        if (std::string(c.target) != "o.bin") {
            EXPECT_TRUE(f.home.read("dl/o.bin") == old) << c.what;
            EXPECT_EQ(f.home.read("dl/o.bin.oskdl"), encodePart(part)) << c.what;
        }
    }
}

TEST(Transfer, CancelRemovesTheUnfinishedFileAndItsResumeFile) {
    struct Case {
        const char* what;
        bool ranges;
    } cases[] = {{"segmented", true}, {"single stream", false}};
    for (auto& c : cases) {
        std::string payload = makePayload(10 * MB, 11);
        TestServer srv(payload);
        srv.setPlan([&](const TestRequest&) {
            Plan p = slow(MB);
            p.acceptRanges = c.ranges;
            p.ignoreRange = !c.ranges;
            return p;
        });
        DownloadFixture f;
        std::string id = f.add(srv.url(), "c.bin");
        ASSERT_TRUE(f.waitFor([&] { return f.job(id).done > 0; })) << c.what;
        cancelDownload(*f.dl, f.rec.emitter, id);
        ASSERT_TRUE(f.waitStatus(id, "cancelled")) << c.what;
        ASSERT_TRUE(f.waitIdle());
        EXPECT_FALSE(f.home.exists("dl/c.bin")) << c.what;
        EXPECT_FALSE(f.home.exists("dl/c.bin.oskdl")) << c.what;
        JobView j = f.job(id);
        EXPECT_EQ(j.info, "Cancelled") << c.what;
        EXPECT_EQ(j.eta, "") << c.what;
    }
}

TEST(Transfer, RangeFailingEightTimesFailsTheJobAndRetryContinues) {
    std::string payload = makePayload(MB, 13);
    TestServer srv(payload);
    srv.setPlan([](const TestRequest&) {
        Plan p;
        p.dropAfter = 100000;
        return p;
    });
    DownloadFixture f;
    std::string id = f.add(srv.url(), "e.bin");
    ASSERT_TRUE(f.waitStatus(id, "failed"));
    ASSERT_TRUE(f.waitIdle());
    int gets = 0;
    for (auto& r : srv.requests()) gets += r.method == "GET";
    EXPECT_EQ(gets, 8);
    EXPECT_EQ(f.job(id).info, "Failed \u2014 0.8 of 1.0 MB downloaded");
    auto part = loadPart(f.nativeTarget("e.bin"));
    ASSERT_TRUE(part);
    EXPECT_EQ(doneIn(*part), 800000);
    auto fin = std::find_if(f.rec.got.begin(), f.rec.got.end(), [](auto& s) { return s.name == "download_complete"; });
    ASSERT_NE(fin, f.rec.got.end());
    EXPECT_EQ(fin->args.dump(), util::Json::array({id, "failed", "e.bin"}).dump());

    srv.setPlan(nullptr);
    int64_t sentBefore = srv.bodyBytesSent();
    retryDownload(*f.dl, f.rec.emitter, id);
    ASSERT_TRUE(f.waitCompleted(id));
    EXPECT_EQ(f.home.read("dl/e.bin"), payload);
    EXPECT_EQ(srv.bodyBytesSent() - sentBefore, MB - 800000);
    EXPECT_EQ(srv.requests().back().headers["range"], "bytes=800000-1048575");
}

TEST(Transfer, QueueRunsAtMostThree) {
    std::string payload = makePayload(MB, 17);
    TestServer srv(payload);
    srv.setPlan([](const TestRequest& r) {
        Plan p;
        if (r.method == "GET") p.stallAfter = 1000;
        return p;
    });
    DownloadFixture f;
    std::vector<std::string> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(f.add(srv.url("/f" + std::to_string(i)), "q" + std::to_string(i)));
    auto count = [&](std::initializer_list<const char*> states) {
        int n = 0;
        for (auto& id : ids)
            for (auto s : states) n += f.job(id).status == s;
        return n;
    };
    ASSERT_TRUE(f.waitFor([&] { return count({"downloading"}) == 3; }));
    EXPECT_EQ(count({"queued"}), 1);
    std::string waiting;
    for (auto& id : ids)
        if (f.job(id).status == "queued") waiting = id;
    std::string running = ids[0] == waiting ? ids[1] : ids[0];
    cancelDownload(*f.dl, f.rec.emitter, running);
    ASSERT_TRUE(f.waitFor([&] { return f.job(waiting).status == "downloading"; }));
    EXPECT_EQ(count({"starting", "downloading"}), 3);
}

TEST(Transfer, PauseAndCancelStopAStalledConnectionPromptly) {
    std::string payload = makePayload(10 * MB, 19);
    TestServer srv(payload);
    srv.setPlan([](const TestRequest& r) {
        Plan p;
        if (r.method == "GET") p.stallAfter = 200000;  // then silence until the server stops
        return p;
    });
    DownloadFixture f;
    f.dl->tuning.stallSeconds = 30;
    f.dl->tuning.stopPoll = std::chrono::milliseconds(100);
    std::string id = f.add(srv.url(), "s.bin");
    ASSERT_TRUE(f.waitFor([&] { return f.job(id).done >= 4 * 200000; }));
    pauseDownload(*f.dl, f.rec.emitter, id);
    EXPECT_TRUE(f.waitFor([&] { return f.runs() == 0; }, std::chrono::seconds(3)));
    retryDownload(*f.dl, f.rec.emitter, id);
    ASSERT_TRUE(f.waitFor([&] { return f.job(id).status == "downloading"; }));
    cancelDownload(*f.dl, f.rec.emitter, id);
    EXPECT_TRUE(f.waitFor([&] { return f.job(id).status == "cancelled" && f.runs() == 0; }, std::chrono::seconds(3)));
}

TEST(Transfer, DeletingAJobWhileItTransfersLeavesNoFile) {
    for (bool ranges : {true, false}) {
        std::string payload = makePayload(10 * MB, 23);
        TestServer srv(payload);
        srv.setPlan([&](const TestRequest&) {
            Plan p = slow(MB);
            p.acceptRanges = ranges;
            p.ignoreRange = !ranges;
            return p;
        });
        DownloadFixture f;
        std::string id = f.add(srv.url(), "d.bin");
        ASSERT_TRUE(f.waitFor([&] { return f.job(id).done > 0; }));
        std::string list = deleteFile(*f.dl, f.rec.emitter, f.folder() + "\\d.bin");
        EXPECT_EQ(list, "[]");
        ASSERT_TRUE(f.waitIdle());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(f.home.exists("dl/d.bin")) << ranges;
        EXPECT_FALSE(f.home.exists("dl/d.bin.oskdl")) << ranges;
        EXPECT_EQ(f.historySize(), 0u);
    }
}

TEST(Transfer, AKilledRunResumesNearWhereItWas) {
    // The resume file follows the transfer (at least every 2 s while bytes arrive, and after every
    // 16 MiB), so that the files a killed program leaves behind resume near where it was.
    struct Case {
        const char* what;
        std::chrono::milliseconds interval;
        int64_t bytes;
    } cases[] = {
        {"every 2 s", std::chrono::milliseconds(2000), 16 * MB},
        {"every so many bytes", std::chrono::hours(1), MB / 2},
    };
    for (auto& c : cases) {
        std::string payload = makePayload(10 * MB, 53);
        TestServer srv(payload);
        srv.setPlan([](const TestRequest& r) { return r.method == "GET" && r.to != 0 ? slow(MB / 4) : Plan{}; });
        DownloadFixture f;
        f.dl->tuning.saveInterval = c.interval;
        f.dl->tuning.saveBytes = c.bytes;
        std::string id = f.add(srv.url(), "kill.bin");
        // Wait for a save that records progress while the transfer is still running.
        ASSERT_TRUE(f.waitFor([&] {
            auto part = loadPart(f.nativeTarget("kill.bin"));
            return part && doneIn(*part) > 0;
        })) << c.what;
        ASSERT_EQ(f.job(id).status, "downloading") << c.what;
        // What a kill -9 leaves: the last resume file, and the file as written so far (taken
        // second, so it holds at least what the resume file claims).
        std::string resume = f.home.read("dl/kill.bin.oskdl");
        std::string file = f.home.read("dl/kill.bin");
        auto part = decodePart(resume);
        ASSERT_TRUE(part) << c.what;
        int64_t had = doneIn(*part);
        expectRecordedBytesRight(file, *part, payload);

        f.restart();  // the old engine goes; its files are put back as the kill left them
        f.home.write("dl/kill.bin", file);
        f.home.write("dl/kill.bin.oskdl", resume);
        srv.setPlan(nullptr);
        ASSERT_TRUE(f.waitFor([&] { return srv.openConnections() == 0; })) << c.what;
        int64_t sentBefore = srv.bodyBytesSent();
        std::string again = f.add(srv.url(), "kill.bin");
        ASSERT_TRUE(f.waitCompleted(again)) << c.what;
        EXPECT_EQ(sha256Hex(f.home.read("dl/kill.bin")), sha256Hex(payload)) << c.what;
        EXPECT_EQ(srv.bodyBytesSent() - sentBefore, 10 * MB - had) << c.what;  // only what was missing
    }
}
