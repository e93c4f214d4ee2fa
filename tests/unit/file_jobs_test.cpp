// Paste and delete as background jobs, as the page starts them: through the method table, on a
// browser-mode host, with the signals recorded (and, where a test needs the job to stand still,
// held inside the signal until the test lets it go on).
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>

#include "fs/job_progress.h"
#include "platform/copy.h"
#include "support/call_method.h"
#include "support/gio_sandbox.h"
#include "support/path_lists.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using util::Json;
using namespace std::chrono_literals;

namespace {

// One recorded call to the page. The name is split off, so args[0] is the first real argument,
// which for the job signals is the job's id.
struct Signal {
    std::string name;
    Json args;
};

// Records the signals; a job that sends a signal matching `hold` waits there until release().
struct HeldSignals {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<Signal> got;
    std::function<bool(const Signal&)> hold;
    bool holding = false, released = false;

    // The returned sink captures this, so the object has to stay where it is for as long as a job
    // may still send. The sink runs on whichever thread emits, which is why everything it touches
    // is guarded by mu.
    util::Emitter emitter() {
        return {[this](std::string script) {
            const std::string head = "window.__emit && window.__emit(";
            // Turns the script back into data: the fixed head and the closing parenthesis are cut
            // off and brackets put around the rest. A call ending in ("file_job_done","x") is thus
            // parsed as ["file_job_done","x"].
            Json arr = Json::parse("[" + script.substr(head.size(), script.size() - head.size() - 1) + "]");
            Signal s{arr[0].get<std::string>(), Json::array()};
            for (size_t i = 1; i < arr.size(); ++i) s.args.push_back(arr[i]);
            std::unique_lock lk(mu);
            // Recorded before the hold is tested, so a test that finds the job held can read the
            // very signal it stopped on as the last entry.
            got.push_back(s);
            cv.notify_all();
            if (hold && !released && hold(s)) {
                holding = true;
                cv.notify_all();
                // The wait gives up mu while it sleeps; otherwise progress(), anyDone() and
                // release() would block for as long as the job is held.
                cv.wait(lk, [&] { return released; });
            }
        }};
    }
    // A failed assertion here leaves just this helper, not the calling test, which then goes on
    // without a held job.
    void waitHolding() {
        std::unique_lock lk(mu);
        ASSERT_TRUE(cv.wait_for(lk, 60s, [&] { return holding; }));
    }
    // The flag is never set back, so a HeldSignals holds a job once; later signals that match pass
    // straight through.
    void release() {
        std::lock_guard lk(mu);
        released = true;
        cv.notify_all();
    }
    // The "file_job_done" of the job, waiting for it.
    Json done(const std::string& id) {
        // Searches what is already recorded before sleeping, so a job that finished before this
        // call is found too. After 60 seconds without the signal the result is a null Json, which
        // callers check with is_null().
        std::unique_lock lk(mu);
        Json out;
        cv.wait_for(lk, 60s, [&] {
            for (auto& s : got)
                if (s.name == "file_job_done" && s.args[0] == id) return out = s.args, true;
            return false;
        });
        return out;
    }
    // A snapshot that does not wait. Call it after done() or waitHolding(), or the reports of
    // interest may not have arrived yet.
    std::vector<Json> progress(const std::string& id) {
        std::lock_guard lk(mu);
        std::vector<Json> out;
        for (auto& s : got)
            if (s.name == "file_job_progress" && s.args[0] == id) out.push_back(s.args);
        return out;
    }
    bool anyDone() {
        std::lock_guard lk(mu);
        for (auto& s : got)
            if (s.name == "file_job_done") return true;
        return false;
    }
};

// Progress arguments: id, kind, counting, bytes_done, bytes_total, items_done, items_total,
// current, speed, seconds_left.
enum { kKind = 1, kCounting, kBytesDone, kBytesTotal, kItemsDone, kItemsTotal, kCurrent, kSpeed, kLeft };
// Done arguments: id, kind, items_done, cancelled, failed names.
// Done arguments: id, kind, items_done, cancelled, failed names, and for a paste the sources
// that came to stand under a name of their own with the paths they have now.
enum { kDoneCount = 2, kCancelled, kFailed, kPlacedFrom, kPlacedAs };

// An App with its signals wired to the recorder, driven through callMethod. Set sig.hold before
// starting a job, since the emitting thread reads it as soon as the first signal goes out.
struct JobHost {
    App app;
    HeldSignals sig;
    // With 250ms the number of progress reports depends on how fast the job runs; tests that must
    // catch a particular moment pass 0ms instead.
    explicit JobHost(std::chrono::milliseconds interval = 250ms) {
        app.w = makeBrowserHost(0);
        app.signals = sig.emitter();
        app.fileJobs.progressInterval = interval;
    }
    std::string call(std::string_view name, const Json& args) { return callMethod(app, name, args); }
    // A method's answer is JSON text, so the id has to be parsed out of its quotes. A refused
    // start answers with an empty string, which is reported as a failure here while the test
    // continues.
    std::string start(std::string_view name, const Json& args) {
        Json id = Json::parse(call(name, args));
        EXPECT_TRUE(id.is_string() && !id.get<std::string>().empty()) << name;
        return id.is_string() ? id.get<std::string>() : "";
    }
};

// Data in which a misplaced block can be noticed: the bytes cycle within each 4096-byte block, and
// every block starts one higher than the last. Offset 0 holds 0 and offset 4096 holds 1, as 4096 *
// 131 is a multiple of 256. The whole sequence repeats after 1 MiB.
std::string pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 4096) & 0xff);
    return s;
}

// Sorted because a directory iterator promises no order, and the callers compare against a fixed
// list.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// Time is passed in as made-up points on the clock, so nothing sleeps and the results are exact.
TEST(FileJobProgress, AtMostFourReportsASecondAndFiguresFromTheBytes) {
    using Clock = JobProgress::Clock;
    JobProgress p(250ms);
    const Clock::time_point t0{};
    int reports = 0;
    // One hundred questions, 10 ms apart. The first is due at once, then those at 250, 500 and 750
    // ms, which makes four.
    for (auto t = t0; t < t0 + 1s; t += 10ms) reports += p.due(t);
    EXPECT_EQ(reports, 4);
    // The last report was at 750 ms: 999 ms is 249 ms later and too early, while 1010 ms is past
    // the interval.
    EXPECT_FALSE(p.due(t0 + 1s - 1ms));
    EXPECT_TRUE(p.due(t0 + 1s + 10ms));

    p.figures.bytesTotal = 300 << 20;
    EXPECT_EQ(p.speed(t0 + 1s), 0);  // still counting
    EXPECT_EQ(p.secondsLeft(t0 + 1s), -1);
    // Speed is measured from this moment, so the time spent counting does not drag it down.
    p.countingDone(t0 + 1s);
    EXPECT_EQ(p.secondsLeft(t0 + 1s), -1);  // nothing copied yet
    p.figures.bytesDone = 100 << 20;
    // 100 MiB in the two seconds since counting ended is 50 MiB a second; the 200 MiB still to go
    // then take 4 seconds.
    EXPECT_DOUBLE_EQ(p.speed(t0 + 3s), 50.0 * (1 << 20));
    EXPECT_EQ(p.secondsLeft(t0 + 3s), 4);
}

TEST(FileJobProgress, TheCopyReportsEveryByteAndStopsWhenTold) {
    TempDir t;
    const std::string data = pattern((20 << 20) + 123);
    t.write("src.bin", data);
    uint64_t reported = 0;
    int calls = 0;
    EXPECT_TRUE(platform::copyFileContents(platform::NativePath::fromSystem(t.native("src.bin")),
                                             platform::NativePath::fromSystem(t.native("whole.bin")), [&](uint64_t n) {
        // The callback receives the bytes added since its previous call, not a running total, so
        // they have to be summed.
        reported += n;
        ++calls;
        return true;
    }));
    EXPECT_EQ(reported, data.size());
    EXPECT_GT(calls, 1);  // in stretches, so that a cancel is heard within the file
    EXPECT_TRUE(t.read("whole.bin") == data);
    // Returning false from the first call ends the copy with operation_canceled, an error value
    // and not an exception.
    EXPECT_EQ(platform::copyFileContents(platform::NativePath::fromSystem(t.native("src.bin")),
                                         platform::NativePath::fromSystem(t.native("cut.bin")), [](uint64_t) { return false; }).error(),
              std::errc::operation_canceled);
    // file_size throws for a missing path, so this also shows that the cut-off target is left on
    // disk. Removing it is up to the caller of copyFileContents.
    EXPECT_LT(fs::file_size(t.path / "cut.bin"), data.size());
    EXPECT_TRUE(t.read("src.bin") == data);
}

TEST(FileJobs, CancelMidFileKeepsWhatIsDoneLeavesNoPartialFileAndTheSourcesIntact) {
    TempHome home;
    const std::string big = pattern(48 << 20);
    home.write("src/a.txt", "small");
    home.write("src/big.bin", big);
    fs::create_directories(home.path / "dst");
    JobHost h(0ms);  // every stretch reported, so that the job can be held in the middle of the file
    // The 5 bytes are those of a.txt ("small"). More than 5 done while big.bin is current means
    // that part of the big file has been copied, so the cancel falls in the middle of it.
    h.sig.hold = [](const Signal& s) {
        return s.name == "file_job_progress" && s.args[kCurrent] == "big.bin" && s.args[kBytesDone].get<int64_t>() > 5;
    };
    const std::string id = h.start("start_paste_job", Json::array({jsonList({home.path / "src/a.txt", home.path / "src/big.bin"}),
                                                                    "copy", win(home.path / "dst"), "{}"}));
    h.sig.waitHolding();
    // The window's calls are answered while the job is in the middle of the file.
    EXPECT_EQ(Json::parse(h.call("get_version", Json::array())).is_string(), true);
    EXPECT_FALSE(h.sig.anyDone());
    // The job is standing still inside this signal, so the last report recorded is the one it is
    // held on.
    Json held = h.sig.progress(id).back();
    EXPECT_EQ(held[kBytesTotal], 5 + (48 << 20));
    EXPECT_LT(held[kBytesDone].get<int64_t>(), 5 + (48 << 20));
    EXPECT_EQ(held[kItemsDone], 1);
    EXPECT_EQ(held[kItemsTotal], 2);
    // Cancelled before the release, so that the request is already in place when the job resumes
    // and next looks for it.
    EXPECT_EQ(h.call("cancel_file_job", Json::array({id})), "true");
    h.sig.release();

    Json done = h.sig.done(id);
    ASSERT_FALSE(done.is_null());
    EXPECT_EQ(done[kCancelled], true);
    EXPECT_EQ(done[kDoneCount], 1);
    // The item that was interrupted counts neither as done nor as failed.
    EXPECT_EQ(done[kFailed], Json::array());
    EXPECT_EQ(namesIn(home.path / "dst"), std::vector<std::string>{"a.txt"});  // no staging leftovers either
    EXPECT_EQ(home.read("dst/a.txt"), "small");
    EXPECT_EQ(home.read("src/a.txt"), "small");
    EXPECT_TRUE(home.read("src/big.bin") == big);
    EXPECT_EQ(h.call("cancel_file_job", Json::array({id})), "false");  // over
}

// The destination lies inside two of the sources, tree and src, which cannot be moved into
// themselves. They and the missing file must fail without stopping the items around them.
TEST(FileJobs, ACutAcrossTheTreeIsCountedFirstAndReportsItsFailuresOnceAtTheEnd) {
    TempHome home;
    home.write("src/a.txt", "aaaa");
    home.write("src/tree/x.txt", "xx");
    home.write("src/tree/sub/y.txt", "yyy");
    home.write("dst/taken.txt", "old");
    home.write("src/taken.txt", "new");
    fs::create_directories(home.path / "src/tree/inner");
    JobHost h;
    const Json sources = Json::parse(jsonList({home.path / "src/a.txt", home.path / "src/missing.txt", home.path / "src/tree",
                                               home.path / "src/taken.txt", home.path / "src"}));
    // The decision to skip taken.txt has no effect: the name is free in inner, and the taken.txt
    // in dst belongs to another folder.
    const std::string id = h.start("start_paste_job", Json::array({sources.dump(), "cut", win(home.path / "src/tree/inner"),
                                                                    Json{{win(home.path / "src/taken.txt"), "skip"}}.dump()}));
    Json done = h.sig.done(id);
    ASSERT_FALSE(done.is_null());
    EXPECT_EQ(done[kKind], "move");
    EXPECT_EQ(done[kCancelled], false);
    EXPECT_EQ(done[kDoneCount], 2);  // a.txt and taken.txt (no conflict in that folder)
    // The missing file, and the folders that hold the destination, each named once.
    EXPECT_EQ(done[kFailed], Json::array({"missing.txt", "tree", "src"}));
    EXPECT_EQ(home.read("src/tree/inner/a.txt"), "aaaa");
    EXPECT_EQ(home.read("src/tree/x.txt"), "xx");
    std::vector<Json> progress = h.sig.progress(id);
    // The first report comes during the count and the last one brings the final figures, even if
    // the job takes less than the 250 ms interval.
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.front()[kCounting], true);
    const Json& last = progress.back();
    EXPECT_EQ(last[kCounting], false);
    // Items that failed are still credited to the done figures, so the bar reaches its end
    // although only two of the five sources moved.
    EXPECT_EQ(last[kBytesDone], last[kBytesTotal]);
    EXPECT_EQ(last[kItemsDone], last[kItemsTotal]);
    // The count is taken before anything moves, and overlapping sources are counted again: x.txt
    // and y.txt belong to tree and to src, giving 8 in total.
    EXPECT_EQ(last[kItemsTotal], 1 + 2 + 1 + 4);  // a, the 2 files of tree, taken, and the 4 files of src
    for (const auto& signal : h.sig.got) EXPECT_NE(signal.name, "error_toast");
}

// The two placed lists run in parallel, so the source at one index now stands at the path with the
// same index in the other. c.txt took over an existing name and is left out of both, though it is
// among the four done.
TEST(FileJobs, APasteNamesWhereEachItemNowStandsButNotTheOnesThatReplaced) {
    TempHome home;
    home.write("src/a.txt", "a");
    home.write("src/b.txt", "new b");
    home.write("src/c.txt", "new c");
    home.write("src/tree/x.txt", "x");
    home.write("dst/b.txt", "old b");
    home.write("dst/c.txt", "old c");
    JobHost h;
    const Json decisions{{win(home.path / "src/b.txt"), "keep_both"}, {win(home.path / "src/c.txt"), "replace"}};
    const std::string id = h.start("start_paste_job", Json::array({jsonList({home.path / "src/a.txt", home.path / "src/b.txt",
                                                                              home.path / "src/c.txt", home.path / "src/tree"}),
                                                                    "copy", win(home.path / "dst"), decisions.dump()}));
    Json done = h.sig.done(id);
    ASSERT_FALSE(done.is_null());
    EXPECT_EQ(done[kDoneCount], 4);
    EXPECT_EQ(done[kPlacedFrom], Json::array({win(home.path / "src/a.txt"), win(home.path / "src/b.txt"), win(home.path / "src/tree")}));
    EXPECT_EQ(done[kPlacedAs], Json::array({win(home.path / "dst/a.txt"), win(home.path / "dst/b (2).txt"), win(home.path / "dst/tree")}));
    EXPECT_EQ(home.read("dst/b (2).txt"), "new b");
    EXPECT_EQ(home.read("dst/c.txt"), "new c");

    // A copy into the folder of its source, and a move, name their new places too.
    const std::string beside = h.start("start_paste_job", Json::array({jsonList({home.path / "src/a.txt"}), "copy",
                                                                        win(home.path / "src"), "{}"}));
    // Pasting into the source's own folder needs no decision: the copy gets a name of its own
    // instead of meeting a conflict.
    EXPECT_EQ(h.sig.done(beside)[kPlacedAs], Json::array({win(home.path / "src/a - Copy.txt")}));
    fs::create_directories(home.path / "moved");
    const std::string moved = h.start("start_paste_job", Json::array({jsonList({home.path / "src/tree"}), "cut",
                                                                       win(home.path / "moved"), "{}"}));
    EXPECT_EQ(h.sig.done(moved)[kPlacedAs], Json::array({win(home.path / "moved/tree")}));
    EXPECT_EQ(home.read("moved/tree/x.txt"), "x");
}

TEST(FileJobs, DeleteJobsToTheTrashAndPermanently) {
    // The trash run comes first, so the permanent run also checks that its a.txt did not end up
    // there.
    for (bool permanent : {false, true}) {
        TempHome home;
        home.write("d/a.txt", "a");
        home.write("d/f/b.txt", "b");
        home.write("d/f/g/c.txt", "c");
        JobHost h;
        const std::string id = h.start("start_delete_job", Json::array({jsonList({home.path / "d/a.txt", home.path / "d/f"}), permanent}));
        Json done = h.sig.done(id);
        ASSERT_FALSE(done.is_null());
        EXPECT_EQ(done[kKind], permanent ? "delete" : "recycle");
        EXPECT_EQ(done[kDoneCount], 2);
        EXPECT_EQ(done[kFailed], Json::array());
        EXPECT_TRUE(fs::is_empty(home.path / "d")) << permanent;
        const bool trashed = fs::exists(fs::path(gio_sandbox::homeTrash()) / "files" / "a.txt");
        EXPECT_EQ(trashed, !permanent);
        // Emptied before the next round, where a leftover a.txt would look as if the permanent
        // delete had used the trash.
        if (trashed) {
            fs::remove_all(fs::path(gio_sandbox::homeTrash()) / "files");
            fs::remove_all(fs::path(gio_sandbox::homeTrash()) / "info");
        }
        const Json last = h.sig.progress(id).back();
        // The two kinds count differently. A permanent delete counts the files a, b and c, while
        // the trash takes the two chosen items whole. The done count above is 2 for both, as it
        // follows the selection.
        EXPECT_EQ(last[kItemsTotal], permanent ? 3 : 2);
        EXPECT_EQ(last[kItemsDone], last[kItemsTotal]);
    }
}

TEST(FileJobs, RefusedArgumentsStartNothing) {
    TempHome home;
    home.write("a.txt", "a");
    JobHost h;
    const std::string list = jsonList({home.path / "a.txt"});
    const std::string dst = win(home.path);
    // In turn: a mode that is not accepted ("cut" is the word for moving), a source list that does
    // not parse, and a decision of an unknown kind. Each is answered with the JSON text of an
    // empty string.
    for (const Json& args : {Json::array({list, "move", dst, "{}"}), Json::array({"not json", "copy", dst, "{}"}),
                             Json::array({list, "copy", dst, "{\"x\":\"maybe\"}"})})
        EXPECT_EQ(h.call("start_paste_job", args), "\"\"") << args.dump();
    EXPECT_EQ(h.call("start_delete_job", Json::array({"[]", true})), "\"\"");
    EXPECT_EQ(h.call("start_delete_job", Json::array({"{}", false})), "\"\"");
    EXPECT_EQ(h.call("cancel_file_job", Json::array({"file-job-404"})), "false");
    // A wrong number of arguments is a different matter from bad values: the binding throws before
    // a job can be considered.
    EXPECT_THROW(h.call("start_paste_job", Json::array({list, "copy", dst})), BindError);
    EXPECT_TRUE(home.exists("a.txt"));
    // Refusals are told through the answer alone, with no signal to the page.
    EXPECT_TRUE(h.sig.got.empty());
}

TEST(FileJobs, FolderPropertiesInTheBackgroundMatchTheDirectAnswerAndCanBeCancelled) {
    TempHome home;
    home.write("box/x.bin", std::string(1024, 'x'));
    home.write("box/in/y.bin", std::string(2048, 'y'));
    home.write("box/in/deeper/z.bin", "z");
    const std::string box = win(home.path / "box");
    // Works as HeldSignals::done does, but for the signal that carries the result in its second
    // argument. A timeout gives null, which is neither a string nor equal to "", so both uses
    // below notice it.
    auto ready = [](HeldSignals& sig, const std::string& id) {
        std::unique_lock lk(sig.mu);
        Json out;
        sig.cv.wait_for(lk, 60s, [&] {
            for (auto& s : sig.got)
                if (s.name == "properties_ready" && s.args[0] == id) return out = s.args[1], true;
            return false;
        });
        return out;
    };
    {
        JobHost h(0ms);
        const std::string id = h.start("start_properties_job", Json::array({box}));
        Json facts = ready(h.sig, id);
        ASSERT_TRUE(facts.is_string());
        // The facts are JSON text inside a JSON string. One parse of the direct answer yields the
        // text to compare, and a second parse, on the next line, yields the object.
        EXPECT_EQ(facts.get<std::string>(), Json::parse(h.call("get_properties", Json::array({box}))).get<std::string>());
        EXPECT_EQ(Json::parse(facts.get<std::string>())["size"], 1024 + 2048 + 1);
        const Json last = h.sig.progress(id).back();
        EXPECT_EQ(last[kKind], "properties");
        EXPECT_EQ(last[kBytesDone], 1024 + 2048 + 1);
        // Only the three files count as items; the folders in and deeper do not.
        EXPECT_EQ(last[kItemsDone], 3);
    }
    {
        JobHost h(0ms);
        // Any progress report will do, and with a 0ms interval one comes early, so the job is
        // stopped before it can finish.
        h.sig.hold = [](const Signal& s) { return s.name == "file_job_progress"; };
        const std::string id = h.start("start_properties_job", Json::array({box}));
        h.sig.waitHolding();
        EXPECT_EQ(h.call("cancel_file_job", Json::array({id})), "true");
        h.sig.release();
        // A cancelled job still sends properties_ready, with an empty string in place of the
        // facts, so whoever waits for the id gets an answer.
        EXPECT_EQ(ready(h.sig, id), "");
    }
}
