// The probe's fallbacks and the single stream they lead to.
#include <gtest/gtest.h>

#include "downloads/probe.h"
#include "support/download_fixture.h"
#include "support/http_test_server.h"

namespace {
// A server that ignores ranges and sends no length: only a plain stream can fetch from it.
Plan noRangesNoLength(const TestRequest&) {
    Plan p;
    p.acceptRanges = false;
    p.ignoreRange = true;
    p.sendLength = false;
    return p;
}
}  // namespace

TEST(Probe, FallbacksToTheOneByteGet) {
    struct Case {
        const char* what;
        std::function<Plan(const TestRequest&)> plan;
        int64_t size;
        bool ranges;
    } cases[] = {
        {"HEAD tells both", [](const TestRequest&) { return Plan{}; }, 5000, true},
        {"no Accept-Ranges, 206 to the one-byte GET",
         [](const TestRequest&) {
             Plan p;
             p.acceptRanges = false;
             return p;
         },
         5000, true},
        {"bytes 0-0/*: size is the one-byte answer's length",
         [](const TestRequest& r) {
             Plan p;
             p.acceptRanges = r.method == "GET";
             p.unknownTotal = true;
             return p;
         },
         1, false},
        {"no ranges, no length",
         noRangesNoLength,
         -1, false},
    };
    for (auto& c : cases) {
        TestServer srv(makePayload(5000));
        srv.setPlan(c.plan);
        ProbeResult r = probeTotalRange(srv.url(), 5000);
        EXPECT_EQ(r.size, c.size) << c.what;
        EXPECT_EQ(r.ranges, c.ranges) << c.what;
        auto reqs = srv.requests();
        ASSERT_FALSE(reqs.empty());
        EXPECT_EQ(reqs[0].method, "HEAD");
        EXPECT_EQ(reqs[0].headers["user-agent"], "Mozilla/5.0");
        if (reqs.size() > 1) {
            EXPECT_EQ(reqs[1].headers["range"], "bytes=0-0") << c.what;
            EXPECT_EQ(reqs[1].headers["user-agent"], "Mozilla/5.0");
        }
    }
    EXPECT_EQ(probeTotalRange("http://127.0.0.1:9/", 2000).size, 0);  // nothing answers
}

TEST(SingleStream, ServersWithoutRangesGetThePlainStream) {
    struct Case {
        const char* what;
        std::function<Plan(const TestRequest&)> plan;
        std::string expected;  // empty: the payload
    } cases[] = {
        {"no ranges, no length",
         noRangesNoLength,
         ""},
        {"bytes 0-0/*",
         [](const TestRequest& r) {
             Plan p;
             p.acceptRanges = false;
             p.unknownTotal = true;
             if (!r.hasRange) p.ignoreRange = true;
             return p;
         },
         ""},
    };
    for (auto& c : cases) {
        DownloadFixture f;
        std::string payload = makePayload(3 * 1048576 + 17, 7);
        TestServer srv(payload);
        srv.setPlan(c.plan);
        std::string id = f.add(srv.url(), "plain.bin");
        ASSERT_TRUE(f.waitCompleted(id)) << c.what;
        EXPECT_EQ(sha256Hex(f.home.read("dl/plain.bin")), sha256Hex(c.expected.empty() ? payload : c.expected))
            << c.what;
        EXPECT_FALSE(f.home.exists("dl/plain.bin.oskdl"));
        auto reqs = srv.requests();
        EXPECT_EQ(reqs.back().headers["user-agent"], "Mozilla/5.0 (Windows NT 10.0; Win64; x64)");
        EXPECT_EQ(reqs.back().headers.count("range"), 0u);
    }
}

TEST(Probe, PauseAndCancelEndARunWhoseServerHangsInTheProbe) {
    struct Case {
        const char* what;
        bool hangOnHead;  // else the HEAD tells nothing and the one-byte GET hangs
        bool pause;       // else cancel
    } cases[] = {
        {"cancel, HEAD hangs", true, false},
        {"cancel, one-byte GET hangs", false, false},
        {"pause of a resumed job, HEAD hangs", true, true},
        {"pause of a resumed job, one-byte GET hangs", false, true},
    };
    for (auto& c : cases) {
        std::string payload = makePayload(10 * 1048576, 37);
        TestServer srv(payload);
        DownloadFixture f;
        f.dl->tuning.stopPoll = std::chrono::milliseconds(100);
        std::string id;
        if (c.pause) {
            // A job can be paused only once a run has found it resumable: the first run does.
            srv.setPlan([](const TestRequest&) {
                Plan p;
                p.bytesPerSecond = 1048576;
                return p;
            });
            id = f.add(srv.url(), "h.bin");
            ASSERT_TRUE(f.waitFor([&] { return f.job(id).done > 0; })) << c.what;
            pauseDownload(*f.dl, f.rec.emitter, id);
            ASSERT_TRUE(f.waitIdle()) << c.what;
        }
        srv.setPlan([&](const TestRequest& r) {
            Plan p;
            if (c.hangOnHead) p.hang = r.method == "HEAD";
            else if (r.method == "HEAD") p.acceptRanges = false;
            else p.hang = r.to == 0;
            return p;
        });
        size_t before = srv.requests().size();
        auto hangingRequestArrived = [&] {
            auto reqs = srv.requests();
            for (size_t i = before; i < reqs.size(); ++i)
                if (c.hangOnHead ? reqs[i].method == "HEAD" : reqs[i].to == 0) return true;
            return false;
        };
        if (c.pause) retryDownload(*f.dl, f.rec.emitter, id);
        else id = f.add(srv.url(), "h.bin");
        ASSERT_TRUE(f.waitFor(hangingRequestArrived)) << c.what;
        JobView was = f.job(id);
        ASSERT_EQ(was.status, "downloading") << c.what;
        if (c.pause) pauseDownload(*f.dl, f.rec.emitter, id);
        else cancelDownload(*f.dl, f.rec.emitter, id);
        // The probe's own time limit is 5 s per request here: the run must end well before.
        EXPECT_TRUE(f.waitFor([&] { return f.runs() == 0; }, std::chrono::seconds(3))) << c.what;
        JobView now = f.job(id);
        EXPECT_EQ(now.status, c.pause ? "paused" : "cancelled") << c.what;
        if (c.pause) {
            EXPECT_EQ(now.total, was.total) << c.what;  // an unfinished probe leaves the figures alone
            EXPECT_TRUE(now.resumable) << c.what;
            EXPECT_EQ(now.info.rfind("Paused \u2014 ", 0), 0u) << c.what;
        }
    }
}
