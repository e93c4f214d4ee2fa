// Speed limits measured where they matter, on the server: the bytes it gets out over a stretch of
// time, after the first bytes have filled the connections' buffers. A loaded machine can only
// make a transfer slower; a limit that is not kept shows as too many bytes.
#include <gtest/gtest.h>

#include <chrono>

#include "downloads/queue_control.h"
#include "downloads/speed_limit.h"
#include "support/download_fixture.h"
#include "support/http_test_server.h"

namespace {
constexpr int64_t MB = 1048576;
constexpr double kTolerance = 0.10;

struct Measured {
    bool reached = false;
    double rate = 0;  // bytes per second
};

// The server's rate over `window` bytes, counted from when it has sent `from` bytes in all.
Measured serverRate(const TestServer& srv, int64_t from, int64_t window) {
    Measured m;
    if (!DownloadFixture::waitFor([&] { return srv.bodyBytesSent() >= from; })) return m;
    auto t0 = std::chrono::steady_clock::now();
    int64_t b0 = srv.bodyBytesSent();
    if (!DownloadFixture::waitFor([&] { return srv.bodyBytesSent() >= b0 + window; }, std::chrono::seconds(40)))
        return m;
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
    m.reached = true;
    m.rate = static_cast<double>(srv.bodyBytesSent() - b0) / took.count();
    return m;
}

::testing::AssertionResult near(const Measured& m, double limit) {
    if (!m.reached) return ::testing::AssertionFailure() << "the transfer stopped before the window was over";
    double off = m.rate / limit - 1;
    if (off > kTolerance || off < -kTolerance)
        return ::testing::AssertionFailure() << "server sent " << m.rate / MB << " MB/s against a limit of "
                                             << limit / MB << " MB/s";
    return ::testing::AssertionSuccess();
}

// Connections that hold little in flight, in segments of an Ethernet path, so that what the
// server has sent stays close to what the client has taken.
constexpr NetworkPath kEthernet{1448, 32 * 1024};

}  // namespace

TEST(DownloadSpeedLimit, BookingKeepsToTheRateAndLiftsWithTheLimit) {
    SpeedLimit unlimited;
    EXPECT_EQ(unlimited.book(1 << 20), SpeedLimit::Clock::time_point{});

    SpeedLimit l;
    l.set(1000);
    auto start = SpeedLimit::Clock::now();
    // A fresh limit gives no credit: ten pieces of 100 bytes fill the first second.
    SpeedLimit::Clock::time_point last{};
    for (int i = 0; i < 10; ++i) last = l.book(100);
    std::chrono::duration<double> span = last - start;
    EXPECT_GT(span.count(), 0.99);
    EXPECT_LT(span.count(), 1.05);

    // Booked bytes of a lifted limit wait no more.
    l.set(0);
    EXPECT_EQ(l.book(1 << 20), SpeedLimit::Clock::time_point{});
    l.set(-5);
    EXPECT_EQ(l.rate(), 0);
}

struct LimitCase {
    const char* name;
    int64_t size;      // payload; sets the number of connections of each job
    int jobs;
    int64_t own;       // each job's limit
    int64_t all;       // the global limit
    double expected;   // the rate the server should see
};

class DownloadSpeedLimitCases : public ::testing::TestWithParam<LimitCase> {};

TEST_P(DownloadSpeedLimitCases, ServerSeesTheLimit) {
    const LimitCase& c = GetParam();
    DownloadFixture f;
    TestServer srv(makePayload(static_cast<size_t>(c.size)), kEthernet);
    std::vector<std::string> ids = f.addHeld(srv.url(), c.jobs);
    f.dl->limit.set(c.all);
    for (const auto& id : ids) {
        ASSERT_TRUE(setJobSpeedLimit(*f.dl, f.rec.emitter, id, c.own));
        ASSERT_TRUE(startDownloadNow(*f.dl, f.rec.emitter, id));
    }
    int64_t settled = 2 * MB + static_cast<int64_t>(c.expected);  // past what the buffers took at first
    EXPECT_TRUE(near(serverRate(srv, settled, 3 * static_cast<int64_t>(c.expected)), c.expected)) << c.name;
    // Lifted, the rest comes at once.
    f.dl->limit.set(0);
    for (const auto& id : ids) setJobSpeedLimit(*f.dl, f.rec.emitter, id, 0);
    for (const auto& id : ids) EXPECT_TRUE(f.waitCompleted(id));
}

INSTANTIATE_TEST_SUITE_P(
    DownloadSpeedLimit, DownloadSpeedLimitCases,
    ::testing::Values(LimitCase{"one connection, its own limit", 7 * MB, 1, 1 * MB, 0, 1.0 * MB},
                      LimitCase{"four connections, their job's limit", 16 * MB, 1, 2 * MB, 0, 2.0 * MB},
                      LimitCase{"eight connections, the global limit", 40 * MB, 1, 0, 3 * MB, 3.0 * MB},
                      LimitCase{"two jobs of four under one global limit", 16 * MB, 2, 0, 3 * MB, 3.0 * MB},
                      LimitCase{"own limits below the global one", 16 * MB, 2, 1 * MB, 3 * MB, 2.0 * MB}),
    [](const ::testing::TestParamInfo<LimitCase>& i) { return "case" + std::to_string(i.index); });

TEST(DownloadSpeedLimit, ChangedWhileRunning) {
    DownloadFixture f;
    TestServer srv(makePayload(static_cast<size_t>(40 * MB)), kEthernet);
    std::vector<std::string> ids = f.addHeld(srv.url(), 1);
    f.dl->limit.set(1 * MB);
    ASSERT_TRUE(startDownloadNow(*f.dl, f.rec.emitter, ids[0]));
    EXPECT_TRUE(near(serverRate(srv, 2 * MB, 3 * MB), 1.0 * MB));

    f.dl->limit.set(4 * MB);
    int64_t now = srv.bodyBytesSent();
    EXPECT_TRUE(near(serverRate(srv, now + 2 * MB, 12 * MB), 4.0 * MB));

    // The job's own, lower limit takes over from the global one.
    setJobSpeedLimit(*f.dl, f.rec.emitter, ids[0], 2 * MB);
    now = srv.bodyBytesSent();
    EXPECT_TRUE(near(serverRate(srv, now + 1 * MB, 6 * MB), 2.0 * MB));

    f.dl->limit.set(0);
    setJobSpeedLimit(*f.dl, f.rec.emitter, ids[0], 0);
    EXPECT_TRUE(f.waitCompleted(ids[0]));
}

TEST(DownloadSpeedLimit, PauseIsNotHeldUpByALowLimit) {
    DownloadFixture f;
    TestServer srv(makePayload(static_cast<size_t>(16 * MB)), kEthernet);
    std::vector<std::string> ids = f.addHeld(srv.url(), 1);
    // A piece of a few hundred KiB books seconds at this rate.
    ASSERT_TRUE(setJobSpeedLimit(*f.dl, f.rec.emitter, ids[0], 4 * 1024));
    ASSERT_TRUE(startDownloadNow(*f.dl, f.rec.emitter, ids[0]));
    ASSERT_TRUE(f.waitFor([&] { return srv.bodyBytesSent() > 0 && f.job(ids[0]).status == "downloading"; }));
    pauseDownload(*f.dl, f.rec.emitter, ids[0]);
    // The run ends at its next stop poll, not once its booked pieces (a minute and more) have passed.
    EXPECT_TRUE(f.waitIdle());
    EXPECT_EQ(f.job(ids[0]).status, "paused");
}
