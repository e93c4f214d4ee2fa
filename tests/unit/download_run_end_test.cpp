// How a run ends, from the job's state and what its transfer reached, and the job status words.
#include <gtest/gtest.h>

#include "downloads/job_status.h"
#include "downloads/run_end.h"

TEST(RunEnds, AStopAskedForWinsOverWhatTheTransferReached) {
    const RunState running{true, false, false, false, false};
    auto with = [&](auto change) {
        RunState s = running;
        change(s);
        return s;
    };
    struct Case {
        const char* what;
        RunState state;
        bool whole, fileChanged;
        RunEnd end;
    } cases[] = {
        {"whole", running, true, false, RunEnd::completed},
        {"not whole", running, false, false, RunEnd::failed},
        {"another version", running, false, true, RunEnd::fileChanged},
        {"paused", with([](RunState& s) { s.paused = true; }), true, true, RunEnd::paused},
        {"cancelled", with([](RunState& s) { s.canceled = true; }), true, false, RunEnd::cancelled},
        {"cancelled after a pause", with([](RunState& s) { s.canceled = s.paused = true; }), false, false,
         RunEnd::cancelled},
        {"removed from the table", with([](RunState& s) { s.present = false; }), true, false, RunEnd::cancelled},
        {"removed after a retry", with([](RunState& s) { s.present = false; s.stale = true; }), false, false,
         RunEnd::cancelled},
        {"retried meanwhile", with([](RunState& s) { s.stale = s.canceled = true; }), true, false, RunEnd::stepAside},
        {"shutting down", with([](RunState& s) { s.closing = s.canceled = true; }), true, true, RunEnd::stepAside},
        {"shutting down, job gone", with([](RunState& s) { s.closing = true; s.present = false; }), false, false,
         RunEnd::stepAside},
    };
    for (const auto& c : cases) EXPECT_EQ(classifyEnd(c.state, c.whole, c.fileChanged), c.end) << c.what;
}

TEST(RunEnds, StatusWordsRoundTrip) {
    const char* words[] = {"queued", "starting", "downloading", "paused", "cancelled", "completed", "failed"};
    for (const char* w : words) {
        auto s = parseStatus(w);
        ASSERT_TRUE(s) << w;
        EXPECT_EQ(statusText(*s), w);
    }
    for (const char* other : {"", "Paused", "done", "queued "}) EXPECT_FALSE(parseStatus(other)) << other;
    EXPECT_TRUE(isRunning(JobStatus::starting));
    EXPECT_TRUE(isRunning(JobStatus::downloading));
    EXPECT_FALSE(isRunning(JobStatus::paused));
}
