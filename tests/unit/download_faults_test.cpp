// Server faults during ranged fetches: the file ends either right or failed, and what the resume
// file records as written is always the server's true bytes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <filesystem>
#include <map>

#include "downloads/part_file.h"
#include "downloads/range_fetch.h"
#include "platform/file_handle.h"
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

// A case's text as a test name: its words joined by "_".
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char* p = info.param.what; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
        else if (!name.empty() && name.back() != '_') name += '_';
    }
    return name;
}

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.what; }

const FaultCase kFaults[] = {
    {"drop mid-body", [](Plan& p, const TestRequest&) { p.dropAfter = 300000; }, false, true},
    {"drop mid-body on every attempt", [](Plan& p, const TestRequest&) { p.dropAfter = 400000; }, true, true},
    {"200 to a range", [](Plan& p, const TestRequest& r) { p.ignoreRange = r.from > 0; }, false, true},
    // A server that does not serve the ranges it announced gets one plain stream (unfaulted here).
    {"200 to a range, always", [](Plan& p, const TestRequest& r) { p.ignoreRange = r.from > 0; }, true, true},
    {"wrong Content-Range",
     [](Plan& p, const TestRequest& r) {
         if (r.from > 0) p.contentRange = "bytes 0-" + std::to_string(r.to - r.from) + "/" + std::to_string(10 * MB);
     },
     true, true},
    {"Content-Range of another size",
     [](Plan& p, const TestRequest& r) {
         p.contentRange = "bytes " + std::to_string(r.from) + "-" + std::to_string(r.to) + "/" + std::to_string(20 * MB);
     },
     true, true},
    {"a thousand bytes per attempt", [](Plan& p, const TestRequest&) { p.dropAfter = 1000; }, true, false},
    {"more bytes than asked", [](Plan& p, const TestRequest&) { p.extraBytes = 700000; }, true, true},
    {"stall mid-body", [](Plan& p, const TestRequest&) { p.stallAfter = 100000; }, false, true},
};

struct ServerFault : ::testing::TestWithParam<FaultCase> {};
}  // namespace

TEST_P(ServerFault, FileIsRightOrFailedNeverCorrupt) {
    const FaultCase& c = GetParam();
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
    bool completed = c.completes && static_cast<bool>(f.waitCompleted(id));
    if (!c.completes) {
        ASSERT_TRUE(f.waitStatus(id, "failed"));
    }
    ASSERT_TRUE(f.waitIdle());
    std::string file = f.home.read("dl/f.bin");
    if (c.completes) {
        ASSERT_TRUE(completed);
        EXPECT_EQ(sha256Hex(file), sha256Hex(payload));
    } else {
        auto part = loadPart(f.nativeTarget("f.bin"));
        ASSERT_TRUE(part);
        int64_t done = 0;
        for (const auto& s : part->Segs) {
            EXPECT_EQ(file.substr(s.Start, s.Done), payload.substr(s.Start, s.Done));
            // what no range claims is still the zeros the file was sized with
            EXPECT_EQ(file.substr(s.Start + s.Done, s.End - s.Start + 1 - s.Done),
                      std::string(s.End - s.Start + 1 - s.Done, '\0'));
            done += s.Done;
        }
        EXPECT_LT(done, 10 * MB);
    }
    // Progress never counted past the file's size.
    for (auto& s : f.rec.got) {
        if (s.name == "download_progress") {
            EXPECT_LE(s.args[6].get<int64_t>(), 10 * MB);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, ServerFault, ::testing::ValuesIn(kFaults), caseName<FaultCase>);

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

namespace {
// GETs that carry the file (not the one-byte probe).
int fileGets(TestServer& srv) {
    int n = 0;
    for (auto& r : srv.requests()) n += r.method == "GET" && r.to != 0;
    return n;
}

bool completedSignal(DownloadFixture& f, const std::string& id, const std::string& status) {
    std::lock_guard lk(f.rec.mu);
    for (auto& s : f.rec.got)
        if (s.name == "download_complete" && s.args[0] == id && s.args[1] == status) return true;
    return false;
}
}  // namespace

namespace {
// The size is known (from HEAD or the body's Content-Length) and the connection closes early.
struct CutCase {
    const char* what;
    bool ranges;      // segmented, else the plain stream
    bool bodyLength;  // the file's GET declares Content-Length (else only the probe told the size)
    int faulty;       // attempts that are cut short before one goes through (8 or more: all)
    int64_t cutAfter; // body bytes of a faulty attempt (a range keeps what came and goes on)
};

const CutCase kCuts[] = {
    {"plain stream, Content-Length, cut twice", false, true, 2, MB},
    {"plain stream, Content-Length, always cut", false, true, 8, MB},
    {"plain stream, size from the probe only, cut twice", false, false, 2, MB},
    {"plain stream, size from the probe only, always cut", false, false, 8, MB},
    {"ranges without Content-Length, cut twice", true, false, 2, MB},
    {"ranges without Content-Length, nothing ever comes", true, false, 8, 0},
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.what; }

struct CutBody : ::testing::TestWithParam<CutCase> {};
}  // namespace

TEST_P(CutBody, IsRetriedAndNeverCompleted) {
    const CutCase& c = GetParam();
    const int64_t size = 3 * MB + 11;
    std::string payload = makePayload(size, 41);
    TestServer srv(payload);
    std::mutex mu;
    int cut = 0;
    srv.setPlan([&](const TestRequest& r) {
        Plan p;
        p.acceptRanges = c.ranges;
        p.ignoreRange = !c.ranges;  // without ranges every GET is answered 200 with the whole file
        bool fileGet = r.method == "GET" && r.to != 0;
        p.sendLength = !fileGet || c.bodyLength;
        std::lock_guard lk(mu);
        if (fileGet && cut < c.faulty) {
            ++cut;
            p.dropAfter = c.cutAfter;
        }
        return p;
    });
    DownloadFixture f;
    std::string id = f.add(srv.url(), "cut.bin");
    bool whole = c.faulty < 8;
    if (whole) {
        ASSERT_TRUE(f.waitCompleted(id));
        EXPECT_EQ(sha256Hex(f.home.read("dl/cut.bin")), sha256Hex(payload));
    } else {
        ASSERT_TRUE(f.waitStatus(id, "failed"));
        EXPECT_EQ(f.historySize(), 0u);
        // The status changes before the end is announced.
        EXPECT_TRUE(f.waitFor([&] { return completedSignal(f, id, "failed"); }));
        EXPECT_FALSE(completedSignal(f, id, "completed"));
        EXPECT_EQ(fileGets(srv), 8);  // every attempt was made
        EXPECT_EQ(f.job(id).info.rfind("Failed \u2014 ", 0), 0u);
        ASSERT_TRUE(f.waitIdle());
        // A plain stream cannot resume, and ranges that got nothing have nothing to resume:
        // no file is left under the download's name.
        if (!c.ranges || c.cutAfter == 0) {
            EXPECT_FALSE(f.home.exists("dl/cut.bin"));
        }
    }
    ASSERT_TRUE(f.waitIdle());
}

INSTANTIATE_TEST_SUITE_P(Faults, CutBody, ::testing::ValuesIn(kCuts), caseName<CutCase>);

TEST(Faults, AFileOfAnotherLengthThanAnnouncedIsNeverCompleted) {
    // HEAD announces one size; the plain stream then brings more (or fewer) bytes with no length
    // of its own, and ends cleanly.
    for (int64_t extra : {int64_t{5000}, int64_t{-5000}}) {
        std::string payload = makePayload(2 * MB, 43);
        TestServer srv(payload);
        srv.setPlan([&](const TestRequest& r) {
            Plan p;
            p.acceptRanges = false;
            p.ignoreRange = true;
            if (r.method == "GET" && !r.hasRange) {
                p.sendLength = false;
                p.body = extra > 0 ? payload + std::string(static_cast<size_t>(extra), 'z')
                                   : payload.substr(0, payload.size() + extra);
            }
            return p;
        });
        DownloadFixture f;
        std::string id = f.add(srv.url(), "len.bin");
        ASSERT_TRUE(f.waitStatus(id, "failed")) << extra;
        EXPECT_EQ(f.historySize(), 0u) << extra;
        ASSERT_TRUE(f.waitIdle());
    }
}

TEST(Faults, HostileServersEndInAVisibleFailure) {
    const int64_t petabyte = int64_t{1} << 50;
    struct Case {
        const char* what;
        std::function<void(Plan&, const TestRequest&, TestServer&)> plan;
        std::string toast;  // start of an expected error toast, "" for none
    } cases[] = {
        {"absurd size with ranges",
         [&](Plan& p, const TestRequest&, TestServer&) { p.contentLength = std::to_string(petabyte); },
         "Not enough disk space for hostile.bin: 1073741824.0 MB needed, "},
        {"absurd size without ranges",
         [&](Plan& p, const TestRequest&, TestServer&) {
             p.acceptRanges = false;
             p.ignoreRange = true;
             p.contentLength = std::to_string(petabyte);
         },
         "Not enough disk space for hostile.bin: 1073741824.0 MB needed, "},
        {"redirect loop", [](Plan& p, const TestRequest&, TestServer& s) { p.redirectTo = s.url(); }, ""},
        {"a head that never ends", [](Plan& p, const TestRequest&, TestServer&) { p.endlessHeaders = true; }, ""},
    };
    for (auto& c : cases) {
        TestServer srv(makePayload(MB, 47));
        srv.setPlan([&](const TestRequest& r) {
            Plan p;
            c.plan(p, r, srv);
            return p;
        });
        DownloadFixture f;
        std::string id = f.add(srv.url(), "hostile.bin");
        ASSERT_TRUE(f.waitStatus(id, "failed")) << c.what;
        ASSERT_TRUE(f.waitIdle()) << c.what;
        EXPECT_TRUE(completedSignal(f, id, "failed")) << c.what;
        // Nothing of the announced size was set aside on disk.
        EXPECT_LT(std::filesystem::exists(f.nativeTarget("hostile.bin"))
                      ? std::filesystem::file_size(f.nativeTarget("hostile.bin"))
                      : 0,
                  uintmax_t{2 * MB})
            << c.what;
        bool toasted = false;
        for (auto& s : f.rec.got)
            toasted |= s.name == "error_toast" && s.args[0].get<std::string>().rfind(c.toast, 0) == 0;
        EXPECT_EQ(toasted, !c.toast.empty()) << c.what;
        // Header lines are read only up to a limit: memory stays bounded.
        EXPECT_LT(srv.fillBytesSent(), 64 * MB) << c.what;
    }
}

TEST(Faults, APipeSwappedInForTheTargetNeverHoldsUpARun) {
    // Between two attempts at a range the target is replaced by a pipe nobody reads: the next
    // attempt must not wait on it, and cancel ends the run at once.
    std::string payload = makePayload(MB, 59);
    TestServer srv(payload);
    srv.setPlan([&](const TestRequest& r) {
        Plan p;
        if (r.method == "GET" && r.to != 0) p.dropAfter = 1000;  // every attempt fails: time to swap
        return p;
    });
    DownloadFixture f;
    f.dl->tuning.retryUnit = std::chrono::milliseconds(100);
    std::string id = f.add(srv.url(), "pipe.bin");
    ASSERT_TRUE(f.waitFor([&] { return f.job(id).done >= 1000; }));
    std::string target = f.nativeTarget("pipe.bin");
    ASSERT_EQ(::unlink(target.c_str()), 0);
    ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
    bool ended = f.waitFor([&] { return f.job(id).status == "failed"; }, std::chrono::seconds(20));
    if (!ended) {
        cancelDownload(*f.dl, f.rec.emitter, id);
        ended = f.waitFor([&] { return f.runs() == 0; }, std::chrono::seconds(3));
    }
    // Whatever else happened, a writer stuck on the pipe is let go before the engine goes.
    const platform::FileHandle reader(::open(target.c_str(), O_RDONLY | O_NONBLOCK));
    EXPECT_TRUE(ended);
    ASSERT_TRUE(f.waitIdle());
    EXPECT_EQ(f.historySize(), 0u);
}
