// Server faults during ranged fetches: the file ends either right or failed, and what the resume
// file records as written is always the server's true bytes.
#include <gtest/gtest.h>

#include <map>

#include "downloads/part_file.h"
#include "downloads/range_fetch.h"
#include "support/download_fixture.h"
#include "support/http_test_server.h"

namespace {
constexpr int64_t MB = 1048576;

struct FaultCase {
    const char* what;
    std::function<void(Plan&, const TestRequest&)> fault;  // applied to ranged GETs
    bool persistent;    // on every attempt, or only on the first two of each range
    bool completes;     // the job ends completed (else failed)
};
}  // namespace

TEST(Faults, FileIsRightOrFailedNeverCorrupt) {
    FaultCase cases[] = {
        {"drop mid-body", [](Plan& p, const TestRequest&) { p.dropAfter = 300000; }, false, true},
        {"drop mid-body on every attempt", [](Plan& p, const TestRequest&) { p.dropAfter = 400000; }, true, true},
        {"200 to a range", [](Plan& p, const TestRequest& r) { p.ignoreRange = r.from > 0; }, false, true},
        {"200 to a range, always", [](Plan& p, const TestRequest& r) { p.ignoreRange = r.from > 0; }, true, false},
        {"wrong Content-Range",
         [](Plan& p, const TestRequest& r) {
             if (r.from > 0) p.contentRange = "bytes 0-" + std::to_string(r.to - r.from) + "/" + std::to_string(10 * MB);
         },
         true, false},
        {"Content-Range of another size",
         [](Plan& p, const TestRequest& r) {
             p.contentRange = "bytes " + std::to_string(r.from) + "-" + std::to_string(r.to) + "/" + std::to_string(20 * MB);
         },
         true, false},
        {"more bytes than asked", [](Plan& p, const TestRequest&) { p.extraBytes = 700000; }, true, true},
        {"stall mid-body", [](Plan& p, const TestRequest&) { p.stallAfter = 100000; }, false, true},
    };
    for (auto& c : cases) {
        std::string payload = makePayload(10 * MB, 29);
        TestServer srv(payload);
        std::mutex mu;
        std::map<int64_t, int> attempts;
        srv.setPlan([&](const TestRequest& r) {
            Plan p;
            if (r.method != "GET" || !r.hasRange || r.to == 0) return p;  // the probe is not faulted
            std::lock_guard lk(mu);
            int n = ++attempts[r.to];  // per range: its end stays the same across attempts
            if (c.persistent || n <= 2) c.fault(p, r);
            return p;
        });
        DownloadFixture f;
        f.dl->tuning.stallSeconds = 1;
        std::string id = f.add(srv.url(), "f.bin");
        bool completed = c.completes ? f.waitCompleted(id) : false;
        if (!c.completes) {
            ASSERT_TRUE(f.waitStatus(id, "failed")) << c.what;
        }
        ASSERT_TRUE(f.waitIdle()) << c.what;
        std::string file = f.home.read("dl/f.bin");
        if (c.completes) {
            ASSERT_TRUE(completed) << c.what;
            EXPECT_EQ(sha256Hex(file), sha256Hex(payload)) << c.what;
        } else {
            auto part = loadPart(f.nativeTarget("f.bin"));
            ASSERT_TRUE(part) << c.what;
            int64_t done = 0;
            for (const auto& s : part->Segs) {
                EXPECT_EQ(file.substr(s.Start, s.Done), payload.substr(s.Start, s.Done)) << c.what;
                // what no range claims is still the zeros the file was sized with
                EXPECT_EQ(file.substr(s.Start + s.Done, s.End - s.Start + 1 - s.Done),
                          std::string(s.End - s.Start + 1 - s.Done, '\0'))
                    << c.what;
                done += s.Done;
            }
            EXPECT_LT(done, 10 * MB) << c.what;
        }
        // Progress never counted past the file's size.
        for (auto& s : f.rec.got) {
            if (s.name == "download_progress") {
                EXPECT_LE(s.args[6].get<int64_t>(), 10 * MB) << c.what;
            }
        }
    }
}

TEST(Faults, ContentRangeCheck) {
    struct Case {
        const char* value;
        bool ok;
    } cases[] = {
        {"bytes 100-199/1000", true}, {"bytes 100-150/1000", true}, {"bytes 100-199/*", true},
        {"bytes 0-199/1000", false},  {"bytes 100-199/999", false},  {"bytes 100-99/1000", false},
        {"100-199/1000", false},      {"bytes x-199/1000", false},   {"", false},
    };
    for (auto& c : cases) EXPECT_EQ(contentRangeMatches(c.value, 100, 1000), c.ok) << c.value;
}
