#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "fs/background_listing.h"
#include "fs/live_folder.h"
#include "platform/paths.h"
#include "support/recorder.h"
#include "support/temp_dir.h"
#include "util/json_read.h"

using namespace std::chrono_literals;
using Clock = RelistPacer::Clock;

namespace {

// Waits until `rec` holds at least `n` signals or `limit` passed; answers how many it holds.
size_t waitForSignals(SignalRecorder& rec, size_t n, std::chrono::seconds limit = 10s) {
    auto until = Clock::now() + limit;
    for (;;) {
        size_t have = rec.names().size();
        if (have >= n || Clock::now() > until) return have;
        std::this_thread::sleep_for(5ms);
    }
}

}  // namespace

TEST(LiveFolderPacer, SpacesAnnouncementsByFolderSize) {
    struct Case {
        const char* what;
        size_t entries;
        Clock::duration sinceLast;  // when the change comes, after the last announcement
        int waitMs;                  // what is left to wait then
    };
    const Case cases[] = {
        {"small folder, soon after", 10, 100ms, 150},
        {"small folder, interval over", 10, 250ms, 0},
        {"10,000 entries is still small", 10000, 100ms, 150},
        {"large folder, soon after", 10001, 100ms, 900},
        {"large folder, past 250 ms", 10001, 600ms, 400},
        {"large folder, interval over", 10001, 1000ms, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RelistPacer p;
        Clock::time_point t0{};
        p.changed();
        ASSERT_TRUE(p.takeDue(t0, c.entries));  // the first change goes out at once
        p.changed();
        EXPECT_EQ(p.waitMs(t0 + c.sinceLast, c.entries), c.waitMs);
        EXPECT_EQ(p.takeDue(t0 + c.sinceLast, c.entries), c.waitMs == 0);
    }
}

TEST(LiveFolderPacer, ABurstBecomesOneAnnouncementPerInterval) {
    for (size_t entries : {size_t(5), size_t(100000)}) {
        SCOPED_TRACE(entries);
        RelistPacer p;
        EXPECT_EQ(p.waitMs(Clock::time_point{}, entries), -1);  // nothing pending
        int announced = 0;
        // A change every millisecond for 3 s, checked every millisecond as the monitor would.
        for (int ms = 0; ms < 3000; ++ms) {
            p.changed();
            if (p.takeDue(Clock::time_point{} + std::chrono::milliseconds(ms), entries)) ++announced;
        }
        EXPECT_EQ(announced, entries > 10000 ? 3 : 12);
        EXPECT_TRUE(p.pending);  // the tail of the burst still goes out afterwards
        EXPECT_FALSE(p.takeDue(Clock::time_point{}, entries));
    }
}

TEST(LiveFolderPacer, AChangeHeldBackFromAFolderNoLongerWatchedIsDropped) {
    const Clock::time_point t0{};
    RelistPacer p;
    p.changed(1);
    ASSERT_TRUE(p.takeDue(t0, 10, 1));
    p.changed(1);  // held back for the interval, then another folder is watched
    EXPECT_EQ(p.waitMs(t0 + 10ms, 10), 240);
    EXPECT_FALSE(p.takeDue(t0 + 300ms, 10, 2));
    EXPECT_EQ(p.waitMs(t0 + 300ms, 10), -1);  // dropped, not left pending
    // A change seen while the new folder is watched goes out, even over one of the old folder.
    p.changed(1);
    p.changed(2);
    EXPECT_TRUE(p.takeDue(t0 + 300ms, 10, 2));
}

TEST(LiveFolder, ReportsAFileCreatedInTheWatchedFolder) {
    TempDir t;
    t.write("old.txt", "o");
    SignalRecorder rec;
    LiveFolder live;
    const std::string folder = platform::toWindows(t.native());
    ASSERT_TRUE(watchFolder(live, rec.emitter, folder));
    t.write("new.txt", "n");
    ASSERT_GE(waitForSignals(rec, 1), 1u);
    std::lock_guard lk(rec.mu);
    EXPECT_EQ(rec.got[0].name, "folder_changed");
    EXPECT_EQ(rec.got[0].args, util::Json::array({folder}));
}

TEST(LiveFolder, AReplacedWatchReportsTheNewFolder) {
    TempDir t;
    t.write("a/x", "");
    t.write("b/y", "");
    SignalRecorder rec;
    LiveFolder live;
    ASSERT_TRUE(watchFolder(live, rec.emitter, platform::toWindows(t.native("a"))));
    const std::string b = platform::toWindows(t.native("b"));
    ASSERT_TRUE(watchFolder(live, rec.emitter, b));
    std::filesystem::remove(t.path / "b/y");
    ASSERT_GE(waitForSignals(rec, 1), 1u);
    std::lock_guard lk(rec.mu);
    EXPECT_EQ(rec.got[0].args, util::Json::array({b}));
}

TEST(LiveFolder, ABurstOfCreationsIsCoalesced) {
    TempDir t;
    SignalRecorder rec;
    LiveFolder live;
    ASSERT_TRUE(watchFolder(live, rec.emitter, platform::toWindows(t.native())));
    auto start = Clock::now();
    for (int i = 0; i < 2000; ++i) t.write("f" + std::to_string(i), "");
    auto elapsed = Clock::now() - start;
    ASSERT_GE(waitForSignals(rec, 1), 1u);
    // One at the start of the burst, then at most one per 250 ms of it, and one for its tail.
    size_t bound = 2 + static_cast<size_t>(elapsed / 250ms);
    EXPECT_LE(rec.names().size(), bound);
}

TEST(LiveFolder, RefusesWhatCannotBeWatched) {
    TempDir t;
    t.write("file.txt", "x");
    SignalRecorder rec;
    LiveFolder live;
    for (const std::string& bad : {platform::toWindows(t.native("missing")), platform::toWindows(t.native("file.txt")),
                                   std::string("relative\\folder"), std::string("C:\\a\0b", 6)}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(watchFolder(live, rec.emitter, bad));
    }
    EXPECT_TRUE(watchFolder(live, rec.emitter, ""));  // watching nothing always works
}

TEST(BackgroundListing, ListsTheFolderAndTellsThePacerItsSize) {
    TempDir t;
    for (const char* n : {"a.txt", "b.txt", "c/d.txt"}) t.write(n, "x");
    SignalRecorder rec;
    Settings settings;
    LiveFolder live;
    const std::string folder = platform::toWindows(t.native());
    ASSERT_TRUE(watchFolder(live, rec.emitter, folder));
    {
        BackgroundListing bg;
        requestListing(bg, settings, rec.emitter, live, folder);
        ASSERT_GE(waitForSignals(rec, 1), 1u);
        std::lock_guard lk(rec.mu);
        ASSERT_EQ(rec.got[0].name, "folder_listed");
        util::Json listed = util::parseJson(rec.got[0].args.at(0).get<std::string>());
        EXPECT_EQ(listed.at("folder"), folder);
        std::vector<std::string> names;
        for (const auto& e : listed.at("entries")) names.push_back(e.at("name").get<std::string>());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "c"}));
    }  // the listing thread has ended: its count is in
    EXPECT_EQ(live.entries.load(), 3u);
}

TEST(BackgroundListing, RequestsWhileOneRunsFoldIntoTheNewest) {
    TempDir t;
    for (int i = 0; i < 3000; ++i) t.write("f" + std::to_string(i), "");
    t.write("other/x", "");
    SignalRecorder rec;
    Settings settings;
    LiveFolder live;
    const std::string big = platform::toWindows(t.native()), other = platform::toWindows(t.native("other"));
    BackgroundListing bg;
    for (int i = 0; i < 20; ++i) requestListing(bg, settings, rec.emitter, live, big);
    requestListing(bg, settings, rec.emitter, live, other);
    // The last request is always served, and last; the twenty before it fold into a few listings.
    auto lastIsOther = [&] {
        std::lock_guard lk(rec.mu);
        return !rec.got.empty() &&
               util::parseJson(rec.got.back().args.at(0).get<std::string>()).at("folder") == other;
    };
    auto until = Clock::now() + 10s;
    while (!lastIsOther() && Clock::now() < until) std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(lastIsOther());
    EXPECT_LE(rec.names().size(), 10u);
}

// Split view's two panes each ask for their folder at the same moment: neither request is lost.
TEST(BackgroundListing, TwoFoldersAskedForWhileOneRunsAreBothListed) {
    TempDir t;
    for (int i = 0; i < 3000; ++i) t.write("f" + std::to_string(i), "");
    t.write("left/x", "");
    t.write("right/y", "");
    SignalRecorder rec;
    Settings settings;
    LiveFolder live;
    const std::string big = platform::toWindows(t.native()), left = platform::toWindows(t.native("left")),
                      right = platform::toWindows(t.native("right"));
    BackgroundListing bg;
    requestListing(bg, settings, rec.emitter, live, big);
    requestListing(bg, settings, rec.emitter, live, left);
    requestListing(bg, settings, rec.emitter, live, right);
    auto listed = [&] {
        std::lock_guard lk(rec.mu);
        std::vector<std::string> folders;
        for (const auto& s : rec.got) folders.push_back(util::parseJson(s.args.at(0).get<std::string>()).at("folder"));
        return folders;
    };
    auto has = [](const std::vector<std::string>& got, const std::string& f) {
        return std::find(got.begin(), got.end(), f) != got.end();
    };
    auto until = Clock::now() + 10s;
    while (!(has(listed(), left) && has(listed(), right)) && Clock::now() < until) std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(has(listed(), left));
    EXPECT_TRUE(has(listed(), right));
}
