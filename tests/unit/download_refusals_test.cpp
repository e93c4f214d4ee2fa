// Servers that refuse a file or lie about ranges, cancelled downloads, and who may read the files
// that say what was downloaded from where.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <mutex>

#include "downloads/history.h"
#include "downloads/http_status.h"
#include "downloads/part_file.h"
#include "downloads/saved_jobs.h"
#include "platform/atomic_file.h"
#include "settings/config.h"
#include "support/download_fixture.h"
#include "support/http_test_server.h"

namespace {
constexpr int64_t MB = 1048576;

bool announced(DownloadFixture& f, const std::string& id, const std::string& status) {
    std::lock_guard lk(f.rec.mu);
    for (auto& s : f.rec.got)
        if (s.name == "download_complete" && s.args[0] == id && s.args[1] == status) return true;
    return false;
}

// A server's error page, as big as the one users saw saved as their file.
const std::string kErrorPage(153, 'e');

Plan refuse(int status, const std::string& reason = "") {
    Plan p;
    p.status = status;
    p.reason = reason;
    p.body = kErrorPage;
    return p;
}

mode_t modeOf(const std::string& native) {
    struct stat st {};
    return ::stat(native.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}
}  // namespace

TEST(Faults, ARefusedDownloadFailsVisiblyAndLeavesNoFile) {
    struct Case {
        const char* what;
        std::function<Plan(const TestRequest&, TestServer&)> plan;
        std::string info;
    } cases[] = {
        {"404 with a body and a status text", [](const TestRequest&, TestServer&) { return refuse(404); },
         "Failed \u2014 HTTP 404 Not Found"},
        {"the server's own status text", [](const TestRequest&, TestServer&) { return refuse(410, "Gone Fishing"); },
         "Failed \u2014 HTTP 410 Gone Fishing"},
        {"no status text, as over HTTP/2",
         [](const TestRequest&, TestServer&) {
             Plan p = refuse(404);
             p.noReason = true;
             return p;
         },
         "Failed \u2014 HTTP 404 Not Found"},
        {"a refusal that announces ranges and a length",
         [](const TestRequest&, TestServer&) {
             Plan p = refuse(404);
             p.headers = {"Accept-Ranges: bytes"};
             return p;
         },
         "Failed \u2014 HTTP 404 Not Found"},
        {"a redirect to a 404",
         [](const TestRequest& r, TestServer& s) {
             Plan p;
             if (r.target == "/file") p.redirectTo = s.url("/moved");
             else p = refuse(404);
             return p;
         },
         "Failed \u2014 HTTP 404 Not Found"},
        {"the probe answered, the plain stream refused",
         [](const TestRequest& r, TestServer&) {
             Plan p;
             p.acceptRanges = false;
             p.ignoreRange = true;
             if (r.method == "GET" && !r.hasRange) p = refuse(403, "Forbidden");
             return p;
         },
         "Failed \u2014 HTTP 403 Forbidden"},
        {"ranges announced, every range refused",
         [](const TestRequest& r, TestServer&) {
             if (r.method == "GET" && r.hasRange && r.to != 0) return refuse(404);
             return Plan{};
         },
         "Failed \u2014 HTTP 404 Not Found"},
        {"ranges answered with the whole file, then the plain stream refused",
         [](const TestRequest& r, TestServer&) {
             Plan p;
             if (r.method == "GET" && r.hasRange && r.from > 0) p.ignoreRange = true;
             if (r.method == "GET" && !r.hasRange) p = refuse(403, "Forbidden");
             return p;
         },
         "Failed \u2014 HTTP 403 Forbidden"},
        {"a busy server, every range and every time",
         [](const TestRequest& r, TestServer&) {
             if (r.method == "GET" && r.hasRange && r.to != 0) return refuse(503, "Service Unavailable");
             return Plan{};
         },
         "Failed \u2014 HTTP 503 Service Unavailable"},
    };
    for (auto& c : cases) {
        TestServer srv(makePayload(10 * MB, 61));
        srv.setPlan([&](const TestRequest& r) { return c.plan(r, srv); });
        DownloadFixture f;
        std::string id = f.add(srv.url(), "page.bin");
        ASSERT_TRUE(f.waitStatus(id, "failed")) << c.what << ": " << f.job(id).info;
        ASSERT_TRUE(f.waitIdle()) << c.what;
        EXPECT_EQ(f.job(id).info, c.info) << c.what;
        EXPECT_EQ(f.historySize(), 0u) << c.what;
        EXPECT_TRUE(announced(f, id, "failed")) << c.what;
        EXPECT_FALSE(announced(f, id, "completed")) << c.what;
        // Nothing under the target's name: neither the error page nor an empty file of full size.
        EXPECT_FALSE(f.home.exists("dl/page.bin")) << c.what;
        EXPECT_FALSE(f.home.exists("dl/page.bin.oskdl")) << c.what;
    }
}

TEST(Faults, ABusyServerIsAskedAgainAndTheFileCompletes) {
    const std::string payload = makePayload(2 * MB, 63);
    for (bool ranges : {false, true}) {
        TestServer srv(payload);
        std::mutex mu;
        int refused = 0;
        srv.setPlan([&](const TestRequest& r) {
            Plan p;
            p.acceptRanges = ranges;
            p.ignoreRange = !ranges;
            bool fileGet = r.method == "GET" && r.to != 0;
            std::lock_guard lk(mu);
            if (fileGet && refused < 2) {
                ++refused;
                return refuse(503);
            }
            return p;
        });
        DownloadFixture f;
        std::string id = f.add(srv.url(), "busy.bin");
        ASSERT_TRUE(f.waitCompleted(id)) << ranges;
        EXPECT_EQ(sha256Hex(f.home.read("dl/busy.bin")), sha256Hex(payload)) << ranges;
        ASSERT_TRUE(f.waitIdle());
    }
}

TEST(Faults, AServerThatDoesNotServeItsRangesGetsOnePlainStream) {
    struct Case {
        const char* what;
        std::function<void(Plan&, const TestRequest&)> lie;  // applied to every range not at byte 0
        int mostLies;  // answers of that kind the run may take before it gives up on ranges
    } cases[] = {
        // Every answer names bytes from the start of the file: none can be placed.
        {"206 with another Content-Range",
         [](Plan& p, const TestRequest& r) {
             p.contentRange = "bytes 0-" + std::to_string(r.to - r.from) + "/" + std::to_string(32 * MB);
         },
         // three such answers, and at most one more from each other connection in flight
         3 + 7},
        // The whole file, from its first byte: known to be no range at the first answer.
        {"200 with the whole file", [](Plan& p, const TestRequest&) { p.ignoreRange = true; }, 7},
    };
    for (auto& c : cases) {
        const std::string payload = makePayload(32 * MB, 67);
        TestServer srv(payload);
        std::mutex mu;
        int lies = 0;
        srv.setPlan([&](const TestRequest& r) {
            Plan p;
            if (r.method == "GET" && r.hasRange && r.from > 0) {
                c.lie(p, r);
                std::lock_guard lk(mu);
                ++lies;
            }
            return p;
        });
        DownloadFixture f;
        std::string id = f.add(srv.url(), "lies.bin");
        ASSERT_TRUE(f.waitCompleted(id)) << c.what;
        ASSERT_TRUE(f.waitIdle());
        EXPECT_EQ(sha256Hex(f.home.read("dl/lies.bin")), sha256Hex(payload)) << c.what;
        EXPECT_FALSE(f.home.exists("dl/lies.bin.oskdl")) << c.what;
        std::lock_guard lk(mu);
        EXPECT_LE(lies, c.mostLies) << c.what;
        int plain = 0;
        for (auto& r : srv.requests()) plain += r.method == "GET" && !r.hasRange;
        EXPECT_EQ(plain, 1) << c.what;
    }
}

TEST(Transfer, CancelRemovesOnlyTheFilesTheDownloadMade) {
    struct Case {
        const char* what;
        bool file, ownResume, otherResume, madeByRun;
        bool fileGone;
    } cases[] = {
        {"paused, its resume file beside it", true, true, false, false, true},
        {"paused after a run made the file", true, false, false, true, true},
        {"a file that was there before, no resume file", true, false, false, false, false},
        {"a file with another download's resume file", true, false, true, false, false},
    };
    for (auto& c : cases) {
        DownloadFixture f;
        const std::string url = "http://127.0.0.1:9/f.bin";
        if (c.file) f.home.write("dl/f.bin", std::string(1000, 'u'));
        partInfo own{url, 1000, planSegments(1000)};
        partInfo other{"http://127.0.0.1:9/other.bin", 1000, planSegments(1000)};
        if (c.ownResume) {
            ASSERT_TRUE(savePart(f.nativeTarget("f.bin"), own).ok());
        }
        if (c.otherResume) {
            ASSERT_TRUE(savePart(f.nativeTarget("f.bin"), other).ok());
        }
        auto job = f.put("0000000a", JobStatus::paused, f.folder() + "\\f.bin", url);
        {
            std::lock_guard lk(f.dl->dlMu);
            job->madeFile = c.madeByRun;
        }
        cancelDownload(*f.dl, f.rec.emitter, "0000000a");
        JobView j = f.job("0000000a");
        EXPECT_EQ(j.status, "cancelled") << c.what;
        EXPECT_EQ(j.info, "Cancelled") << c.what;
        EXPECT_EQ(j.eta, "") << c.what;
        EXPECT_EQ(f.home.exists("dl/f.bin"), !c.fileGone) << c.what;
        EXPECT_EQ(f.home.exists("dl/f.bin.oskdl"), c.otherResume) << c.what;
    }
}

TEST(Transfer, PausedAndCancelledRowsShowNoRateOrTimeLeft) {
    std::string payload = makePayload(10 * MB, 71);
    TestServer srv(payload);
    srv.setPlan([](const TestRequest&) {
        Plan p;
        p.bytesPerSecond = 2 * MB;
        return p;
    });
    DownloadFixture f;
    std::string id = f.add(srv.url(), "rate.bin");
    ASSERT_TRUE(f.waitFor([&] { return f.job(id).info.find("MB/s") != std::string::npos; }));
    pauseDownload(*f.dl, f.rec.emitter, id);
    ASSERT_TRUE(f.waitIdle());
    JobView paused = f.job(id);
    EXPECT_EQ(paused.status, "paused");
    EXPECT_EQ(paused.info.rfind("Paused \u2014 ", 0), 0u) << paused.info;
    EXPECT_LT(paused.done, paused.total);
    ASSERT_TRUE(f.home.exists("dl/rate.bin.oskdl"));

    retryDownload(*f.dl, f.rec.emitter, id);
    ASSERT_TRUE(f.waitFor([&] { return f.job(id).info.find("MB/s") != std::string::npos; }));
    size_t before;
    {
        std::lock_guard lk(f.rec.mu);
        before = f.rec.got.size();
    }
    cancelDownload(*f.dl, f.rec.emitter, id);
    ASSERT_TRUE(f.waitStatus(id, "cancelled"));
    ASSERT_TRUE(f.waitIdle());
    JobView cancelled = f.job(id);
    EXPECT_EQ(cancelled.info, "Cancelled");
    EXPECT_EQ(cancelled.eta, "");
    EXPECT_FALSE(f.home.exists("dl/rate.bin"));
    EXPECT_FALSE(f.home.exists("dl/rate.bin.oskdl"));
    // No progress with a rate reached the page after the cancel.
    std::lock_guard lk(f.rec.mu);
    for (size_t i = before; i < f.rec.got.size(); ++i)
        EXPECT_NE(f.rec.got[i].name, "download_progress") << f.rec.got[i].args.dump();
}

TEST(DownloadFiles, ThoseThatTellWhatWasDownloadedAreTheOwnersAlone) {
    DownloadFixture f;
    mode_t mask = ::umask(0);  // the modes may not depend on the umask
    f.home.write(".oskelifile_download_jobs.json", "[]");
    ::chmod(f.home.native(".oskelifile_download_jobs.json").c_str(), 0644);  // an earlier version's file
    f.home.write("dl/m.bin", std::string(10, '\0'));
    f.dl->keepJobs = true;
    f.put("0000000b", JobStatus::paused, f.folder() + "\\m.bin", "http://127.0.0.1:9/m.bin");
    emitDownloads(*f.dl, f.rec.emitter);
    flushJobs(*f.dl);
    saveHistory(*f.dl);
    EXPECT_TRUE(savePart(f.nativeTarget("m.bin"), partInfo{"http://127.0.0.1:9/m.bin", 10, planSegments(10)}).ok());
    EXPECT_TRUE(writeStateFile(configPath(), "{}").ok());
    ::umask(mask);
    EXPECT_EQ(modeOf(f.home.native(".oskelifile_download_jobs.json")), 0600u);
    EXPECT_EQ(modeOf(f.home.native(".oskelifile_downloads.json")), 0600u);
    EXPECT_EQ(modeOf(f.nativeTarget("m.bin.oskdl")), 0600u);
    EXPECT_EQ(modeOf(f.home.native(".oskelifile_explorer_config.json")), 0644u);
}

TEST(DownloadFiles, HttpStatusTexts) {
    struct Case {
        long status;
        std::string reason, text;
    } cases[] = {
        {404, "Not Found", "HTTP 404 Not Found"},
        {404, "", "HTTP 404 Not Found"},
        {410, "Gone Fishing", "HTTP 410 Gone Fishing"},
        {503, "", "HTTP 503 Service Unavailable"},
        {404, "<b>\x01</b>", "HTTP 404 Not Found"},  // not plain text: the standard one
        {499, "", "HTTP 499"},
    };
    for (auto& c : cases) EXPECT_EQ(httpStatusText(c.status, c.reason), c.text) << c.status << " " << c.reason;
    EXPECT_EQ(refusedInfo(404, ""), "Failed \u2014 HTTP 404 Not Found");
}
