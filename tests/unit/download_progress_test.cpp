#include <gtest/gtest.h>

#include "downloads/progress.h"
#include "support/recorder.h"

using namespace std::chrono;

TEST(FmtEta, RoundingAndForms) {
    struct Case {
        nanoseconds d;
        const char* text;
    } cases[] = {
        {nanoseconds(0), "--"},
        {nanoseconds(-5), "--"},
        {nanoseconds(1), "0s"},
        {seconds(45), "45s"},
        {milliseconds(59500), "1m 00s"},
        {seconds(12 * 60 + 5), "12m 05s"},
        {milliseconds(3599400), "59m 59s"},
        {milliseconds(3599600), "1h 00m"},
        {seconds(3 * 3600 + 7 * 60 + 59), "3h 07m"},  // seconds dropped, not rounded
        {hours(24), "24h 00m"},
        {hours(24) + nanoseconds(1), "--"},
    };
    for (const auto& c : cases) EXPECT_EQ(fmtEta(c.d), c.text) << c.d.count();
}

namespace {
struct ProgressFixture : ::testing::Test {
    Downloads dl;
    SignalRecorder rec;
    SteadyTime start = steady_clock::now();
    std::shared_ptr<Download> job = std::make_shared<Download>();
    void SetUp() override {
        job->ID = "0000abcd";
        job->Name = "f.bin";
        job->Status = JobStatus::downloading;
        dl.downloads[job->ID] = job;
    }
    void report(int64_t done, int64_t total, int64_t received, milliseconds at) {
        reportProgress(dl, rec.emitter, job->ID, done, total, received, start, start + at);
    }
    size_t progressSignals() {
        size_t n = 0;
        for (const auto& s : rec.got) n += s.name == "download_progress";
        return n;
    }
};
constexpr int64_t MB = 1048576;
}  // namespace

TEST_F(ProgressFixture, PartsExampleFigures) {
    // 2.5 MB received in one second: smoothed rate 2.5 from nothing.
    report(10 * MB, 50 * MB, 5 * MB / 2, milliseconds(1000));
    EXPECT_EQ(job->Progress, 20);
    EXPECT_DOUBLE_EQ(job->Speed, 2.5);
    EXPECT_EQ(job->ETA, "16s");
    EXPECT_EQ(job->Info, "10.0 MB / 50.0 MB  \u2022  2.5 MB/s  \u2022  ETA 16s");
    ASSERT_EQ(rec.got.size(), 1u);
    const auto& a = rec.got[0].args;
    EXPECT_EQ(a.dump(), util::Json::array({"0000abcd", "f.bin", 20, job->Info, 2.5, "16s", 10 * MB, 50 * MB}).dump());
}

TEST_F(ProgressFixture, SmoothingKeepsPreviousRateEarlyInRun) {
    job->smooth = 2.0;
    report(MB, 10 * MB, 3 * MB, milliseconds(1000));  // rate 3.0
    EXPECT_DOUBLE_EQ(job->smooth, 2.4);
    job->smooth = 1.5;
    report(2 * MB, 10 * MB, 9 * MB, milliseconds(150));  // within 0.2 s: rate 0
    EXPECT_DOUBLE_EQ(job->smooth, 1.5);
    EXPECT_DOUBLE_EQ(job->Speed, 1.5);
}

TEST_F(ProgressFixture, UnknownSizeAndFinishedSize) {
    report(3355443, -1, MB, milliseconds(1000));  // 3.2 MB, rate 1.0
    EXPECT_EQ(job->Progress, 0);
    EXPECT_EQ(job->Info, "3.2 MB  \u2022  1.0 MB/s");
    EXPECT_EQ(job->ETA, "");

    job->ETA = "7s";
    report(10 * MB, 10 * MB, 10 * MB, milliseconds(1000));
    EXPECT_EQ(job->Progress, 100);
    EXPECT_EQ(job->Info, "10.0 MB / 10.0 MB  \u2022  4.6 MB/s");  // 0.6 x 1.0 + 0.4 x 10
    EXPECT_EQ(job->ETA, "7s");

    job->smooth = 0;
    report(512, 0, 512, milliseconds(100));
    EXPECT_EQ(job->Info, "0.0 MB");
}

TEST_F(ProgressFixture, ThrottlePerJob) {
    report(1, 100, 1, milliseconds(0));
    report(2, 100, 2, milliseconds(100));
    EXPECT_EQ(progressSignals(), 1u);
    EXPECT_EQ(job->Done, 2);  // figures still updated
    report(3, 100, 3, milliseconds(300));
    EXPECT_EQ(progressSignals(), 2u);
    report(4, 100, 4, milliseconds(549));
    EXPECT_EQ(progressSignals(), 2u);
}

TEST_F(ProgressFixture, GoneJobIsIgnored) {
    dl.downloads.clear();
    report(1, 100, 1, milliseconds(500));
    EXPECT_TRUE(rec.got.empty());
}
