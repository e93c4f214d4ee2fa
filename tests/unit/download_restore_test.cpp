// The job list survives a restart: unfinished jobs are kept in their file and come back as paused
// rows (failed ones stay failed) with the progress of their resume file; Resume continues.
#include <gtest/gtest.h>

#include <filesystem>

#include "downloads/history.h"
#include "downloads/part_file.h"
#include "downloads/saved_jobs.h"
#include "support/download_fixture.h"
#include "support/http_test_server.h"

namespace {
constexpr int64_t MB = 1048576;
const char* kJobsFile = ".oskelifile_download_jobs.json";

int64_t doneIn(const partInfo& p) {
    int64_t d = 0;
    for (const auto& s : p.Segs) d += s.Done;
    return d;
}

// The program as it starts: history and kept jobs read back, and jobs kept from then on.
void startProgram(DownloadFixture& f) {
    loadHistory(*f.dl);
    restoreJobs(*f.dl);
    f.dl->keepJobs = true;
}

void restartProgram(DownloadFixture& f) {
    f.restart();
    startProgram(f);
}

bool resumeFileHasBytes(DownloadFixture& f, const std::string& name) {
    return f.waitFor([&] {
        auto p = loadPart(f.nativeTarget(name));
        return p && doneIn(*p) > 0;
    });
}
// A slow download of "j.bin", paused once its resume file records some bytes.
void pauseWithBytes(DownloadFixture& f, TestServer& srv, std::string& id) {
    srv.setPlan([](const TestRequest&) {
        Plan p;
        p.bytesPerSecond = 256 * 1024;
        return p;
    });
    id = f.add(srv.url(), "j.bin");
    ASSERT_TRUE(resumeFileHasBytes(f, "j.bin"));
    pauseDownload(*f.dl, f.rec.emitter, id);
    ASSERT_TRUE(f.waitStatus(id, "paused"));
}

// Resume at full speed; the file "j.bin" ends whole after `expectedBytes` more came.
void resumeToTheEnd(DownloadFixture& f, TestServer& srv, const std::string& id, const std::string& payload,
                    int64_t expectedBytes) {
    srv.setPlan({});
    ASSERT_TRUE(f.waitFor([&] { return srv.openConnections() == 0; }));  // the old run's bodies
    int64_t sent = srv.bodyBytesSent();
    retryDownload(*f.dl, f.rec.emitter, id);
    ASSERT_TRUE(f.waitCompleted(id));
    EXPECT_TRUE(f.home.read("dl/j.bin") == payload);
    EXPECT_EQ(srv.bodyBytesSent() - sent, expectedBytes);
}
}  // namespace

TEST(RestoredJobs, EachStateComesBackAndResumes) {
    // The state the job is in when the program ends, and what the next start shows.
    struct Case {
        const char* what;
        const char* restored;
        bool hasProgress;
    } cases[] = {
        {"downloading", "paused", true},
        {"paused", "paused", true},
        {"queued", "paused", false},
        {"failed", "failed", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string payload = makePayload(10 * MB, 71);
        TestServer srv(payload);
        std::string state = c.what;
        srv.setPlan([&](const TestRequest& r) {
            Plan p;
            p.bytesPerSecond = 256 * 1024;
            // Every range breaks off early: after eight attempts the job fails with some bytes.
            if (state == "failed" && r.hasRange && r.to != 0) p.dropAfter = 100 * 1024;
            return p;
        });
        DownloadFixture f;
        startProgram(f);
        std::string id;
        if (state == "queued") {
            // Three running jobs hold every slot.
            for (int i = 0; i < 3; ++i) f.add(srv.url("/other" + std::to_string(i)), "o" + std::to_string(i) + ".bin");
            id = f.add(srv.url(), "j.bin");
            ASSERT_EQ(f.job(id).status, "queued");
        } else if (state == "failed") {
            id = f.add(srv.url(), "j.bin");
            ASSERT_TRUE(f.waitStatus(id, "failed"));
        } else {
            id = f.add(srv.url(), "j.bin");
            ASSERT_TRUE(resumeFileHasBytes(f, "j.bin"));
            if (state == "paused") {
                pauseDownload(*f.dl, f.rec.emitter, id);
                ASSERT_TRUE(f.waitStatus(id, "paused"));
            }
        }
        ASSERT_EQ(f.job(id).status, state);
        // What the program ends with: the job file as the last list sent left it.
        restartProgram(f);

        JobView v = f.job(id);
        ASSERT_TRUE(v.present);
        EXPECT_EQ(v.status, c.restored);
        auto part = loadPart(f.nativeTarget("j.bin"));
        if (c.hasProgress) {
            ASSERT_TRUE(part);
            EXPECT_EQ(v.done, doneIn(*part));
            EXPECT_GT(v.done, 0);
            EXPECT_EQ(v.total, 10 * MB);
            EXPECT_EQ(v.progress, v.done * 100 / v.total);
            EXPECT_TRUE(v.resumable);
            if (state != "failed") {
                EXPECT_EQ(v.info, pausedInfo(*f.dl->downloads.at(id)));
            } else {
                EXPECT_EQ(v.info.rfind("Failed \u2014 ", 0), 0u) << v.info;
            }
        } else {
            EXPECT_EQ(v.done, 0);
            EXPECT_EQ(v.progress, 0);
        }

        // Resumed from where the resume file says: only the missing bytes come again.
        resumeToTheEnd(f, srv, id, payload, 10 * MB - v.done);
        f.waitIdle();
    }
}

TEST(RestoredJobs, MissingFilesMeanAFreshStart) {
    for (const char* gone : {"j.bin", "j.bin.oskdl"}) {
        SCOPED_TRACE(gone);
        std::string payload = makePayload(10 * MB, 81);
        TestServer srv(payload);
        DownloadFixture f;
        startProgram(f);
        std::string id;
        ASSERT_NO_FATAL_FAILURE(pauseWithBytes(f, srv, id));
        f.restart();
        std::filesystem::remove(f.nativeTarget(gone));
        startProgram(f);
        EXPECT_EQ(f.job(id).status, "paused");
        EXPECT_EQ(f.job(id).done, 0);

        resumeToTheEnd(f, srv, id, payload, 10 * MB);
    }
}

TEST(RestoredJobs, AddingTheSameLinkAgainContinuesTheRestoredJob) {
    std::string payload = makePayload(10 * MB, 101);
    TestServer srv(payload);
    DownloadFixture f;
    startProgram(f);
    std::string id;
    ASSERT_NO_FATAL_FAILURE(pauseWithBytes(f, srv, id));
    restartProgram(f);
    int64_t had = f.job(id).done;

    srv.setPlan({});
    ASSERT_TRUE(f.waitFor([&] { return srv.openConnections() == 0; }));
    int64_t sent = srv.bodyBytesSent();
    EXPECT_EQ(startExternalDownloadFast(*f.dl, f.rec.emitter, srv.url(), "j.bin", f.folder()), "j.bin");
    EXPECT_EQ(f.ids(), std::vector<std::string>{id});
    ASSERT_TRUE(f.waitCompleted(id));
    EXPECT_TRUE(f.home.read("dl/j.bin") == payload);
    EXPECT_EQ(srv.bodyBytesSent() - sent, 10 * MB - had);
    // Once resumed it is a job like any other: the same link again is a download of its own.
    EXPECT_FALSE(f.add(srv.url(), "j.bin").empty());
    ASSERT_TRUE(f.waitIdle());
}

TEST(RestoredJobs, FinishedAndRemovedJobsAreNotKept) {
    std::string payload = makePayload(1 * MB, 91);
    TestServer srv(payload);
    DownloadFixture f;
    startProgram(f);
    std::string done = f.add(srv.url(), "done.bin");
    ASSERT_TRUE(f.waitCompleted(done));
    f.put("c1", JobStatus::cancelled, f.folder() + "\\c.bin", srv.url());
    emitDownloads(*f.dl, f.rec.emitter);
    flushJobs(*f.dl);
    EXPECT_EQ(f.home.read(kJobsFile), "null");
    restartProgram(f);
    EXPECT_TRUE(f.ids().empty());
    EXPECT_EQ(f.historySize(), 1u);
}

TEST(RestoredJobs, FileContentIsCheckedEntryByEntry) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> ids;
    } cases[] = {
        {"not json", "{oops", {}},
        {"null", "null", {}},
        {"an object", "{\"id\":\"a\"}", {}},
        {"good and bad entries",
         R"([{"id":"a1","url":"http://h/a","path":"C:\\dl\\a.bin","status":"paused"},
             {"id":"b2","url":"file:///etc/passwd","path":"C:\\dl\\b.bin","status":"paused"},
             {"id":"c3","url":"http://h/c","path":"C:\\dl\\c.bin","status":"cancelled"},
             {"id":"","url":"http://h/d","path":"C:\\dl\\d.bin","status":"paused"},
             {"id":"e5","url":"http://h/e","status":"paused"},
             7, "x",
             {"id":"f6","url":"https://h/f","path":"C:\\dl\\f.bin","status":"failed","info":"Failed","total":"9"}])",
         {"a1", "f6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DownloadFixture f;
        f.home.write(kJobsFile, c.text);
        startProgram(f);
        auto ids = f.ids();
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.ids);
    }
}

TEST(RestoredJobs, EncodingRoundTrips) {
    std::vector<SavedJob> jobs{{"a1", "http://h/a?x=\"1\"", "C:\\dl\\a.bin", JobStatus::failed, "Checksum mismatch", 5, 1, true,
                                "Checksum mismatch", 0, "", ""},
                               {"b2", "http://h/b", "C:\\dl\\b.bin", JobStatus::paused, "", -1, 0, false, "", 0, "", ""}};
    auto back = decodeJobs(encodeJobs(jobs));
    ASSERT_EQ(back.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back[i].ID, jobs[i].ID);
        EXPECT_EQ(back[i].URL, jobs[i].URL);
        EXPECT_EQ(back[i].Path, jobs[i].Path);
        EXPECT_EQ(back[i].Status, jobs[i].Status);
        EXPECT_EQ(back[i].Info, jobs[i].Info);
        EXPECT_EQ(back[i].Total, jobs[i].Total);
        EXPECT_EQ(back[i].Segments, jobs[i].Segments);
        EXPECT_EQ(back[i].Resumable, jobs[i].Resumable);
        EXPECT_EQ(back[i].Error, jobs[i].Error);
    }
    EXPECT_EQ(encodeJobs({}), "null");
}
