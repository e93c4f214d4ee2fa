// The job table, its commands, the list the page draws and the history file.
#include <gtest/gtest.h>
#include <algorithm>
#include <sys/stat.h>

#include "downloads/history.h"
#include "downloads/ids.h"
#include "support/download_fixture.h"
#include "util/json_read.h"

namespace {
const char* kHistory = ".oskelifile_downloads.json";
// A port with nothing listening: runs fail fast.
const std::string kDeadUrl = "http://127.0.0.1:9/x";

// Puts a job into the table without starting it.
std::shared_ptr<Download> putJob(Downloads& dl, const std::string& id, JobStatus status,
                                 const std::string& path = "C:\\t\\f.bin") {
    auto d = std::make_shared<Download>();
    d->ID = id;
    d->URL = "http://h/f.bin";
    d->Path = path;
    d->Name = "f.bin";
    d->Status = status;
    std::lock_guard lk(dl.dlMu);
    dl.downloads[id] = d;
    return d;
}
}  // namespace

TEST(DownloadIds, Forms) {
    for (int i = 0; i < 20; ++i) {
        std::string id = randID();
        ASSERT_EQ(id.size(), 8u);
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    }
    std::string s = nowStamp();
    ASSERT_EQ(s.size(), 19u);
    for (size_t i : {4u, 7u}) EXPECT_EQ(s[i], '-');
    EXPECT_EQ(s[10], ' ');
    for (size_t i : {13u, 16u}) EXPECT_EQ(s[i], ':');
}

TEST(DownloadHistory, ExactFileFormatAndEmptyList) {
    DownloadFixture f;
    {
        std::lock_guard lk(f.dl->dlMu);
        f.dl->history = {{"0a1b2c3d", "a.zip", "C:\\d\\a.zip", "2025-03-07 14:05:09"},
                         {"ffffffff", "b&c.txt", "C:\\d\\b&c.txt", "2025-03-08 01:02:03"}};
    }
    saveHistory(*f.dl);
    EXPECT_EQ(f.home.read(kHistory),
              "[\n    {\n        \"id\": \"0a1b2c3d\",\n        \"name\": \"a.zip\",\n        \"path\": \"C:\\\\d\\\\a.zip\",\n"
              "        \"date\": \"2025-03-07 14:05:09\"\n    },\n    {\n        \"id\": \"ffffffff\",\n"
              "        \"name\": \"b\\u0026c.txt\",\n        \"path\": \"C:\\\\d\\\\b\\u0026c.txt\",\n"
              "        \"date\": \"2025-03-08 01:02:03\"\n    }\n]");
    struct stat st {};
    ASSERT_EQ(::stat(f.home.native(kHistory).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // it tells what the user downloaded

    Downloads again;
    loadHistory(again);
    ASSERT_EQ(again.history.size(), 2u);
    EXPECT_EQ(again.history[1].Name, "b&c.txt");

    removeFromHistory(*f.dl, "C:\\d\\A.zip");  // exact comparison: nothing removed, file untouched
    EXPECT_EQ(f.historySize(), 2u);
    removeFromHistory(*f.dl, "C:\\d\\a.zip");
    EXPECT_EQ(f.historySize(), 1u);

    clearCompletedDownloads(*f.dl, f.rec.emitter);
    EXPECT_EQ(f.home.read(kHistory), "null");
    EXPECT_EQ(f.rec.names(), std::vector<std::string>{"downloads_list_updated"});
}

TEST(DownloadHistory, KeepsWhereAFileCameFromAndItsSize) {
    DownloadFixture f;
    {
        std::lock_guard lk(f.dl->dlMu);
        f.dl->history = {
            {"0a1b2c3d", "a.zip", "C:\\d\\a.zip", "2025-03-07 14:05:09", false, "https://h/a.zip?x=1", 4096}};
    }
    saveHistory(*f.dl);
    // The four first keys stay where they were: older readers find what they know.
    EXPECT_NE(
        f.home.read(kHistory).find("\"date\": \"2025-03-07 14:05:09\",\n        \"url\": \"https://h/a.zip?x=1\",\n"
                                   "        \"size\": 4096\n"),
        std::string::npos);
    Downloads again;
    loadHistory(again);
    ASSERT_EQ(again.history.size(), 1u);
    EXPECT_EQ(again.history[0].URL, "https://h/a.zip?x=1");
    EXPECT_EQ(again.history[0].Size, 4096);
    // A negative size read from a damaged file is no size.
    f.home.write(kHistory, R"([{"id":"1","name":"n","path":"C:\\n","date":"d","size":-5}])");
    Downloads damaged;
    loadHistory(damaged);
    ASSERT_EQ(damaged.history.size(), 1u);
    EXPECT_EQ(damaged.history[0].Size, 0);
}

TEST(DownloadHistory, UnreadableFilesGiveEmptyHistory) {
    for (const char* text : {"null", "[]", "not json {", "{\"id\":\"x\"}", ""}) {
        DownloadFixture f;
        f.home.write(kHistory, text);
        loadHistory(*f.dl);
        EXPECT_EQ(f.historySize(), 0u) << text;
        EXPECT_EQ(downloadsJSON(*f.dl), "[]");
    }
}

TEST(DownloadList, RowsOfJobsThenHistory) {
    DownloadFixture f;
    auto d = putJob(*f.dl, "00000001", JobStatus::paused);
    d->Progress = 25;
    d->Info = "Paused \u2014 1.0 of 4.0 MB";
    d->Total = 4194304;
    d->Done = 1048576;
    d->Speed = 1.5;
    d->Segments = 1;
    d->Resumable = true;
    d->Error = "Checksum mismatch";
    f.dl->history.push_back(
        {"00000002", "old.txt", "C:\\d\\old.txt", "2025-01-01 00:00:00", true, "https://h/old.txt", 1234});
    EXPECT_EQ(downloadsJSON(*f.dl),
              "[{\"id\":\"00000001\",\"name\":\"f.bin\",\"status\":\"paused\",\"progress\":25,"
              "\"info\":\"Paused \u2014 1.0 of 4.0 MB\",\"path\":\"C:\\\\t\\\\f.bin\",\"total\":4194304,"
              "\"done\":1048576,\"speed\":1.5,\"eta\":\"\",\"segments\":1,\"resumable\":true,"
              "\"url\":\"http://h/f.bin\",\"verified\":false,\"error\":\"Checksum mismatch\",\"speed_limit\":0},"
              "{\"id\":\"00000002\",\"name\":\"old.txt\",\"status\":\"completed\",\"progress\":0,\"info\":\"\","
              "\"path\":\"C:\\\\d\\\\old.txt\",\"total\":1234,\"done\":1234,\"speed\":0,\"eta\":\"\",\"segments\":0,"
              "\"resumable\":false,\"url\":\"https://h/old.txt\",\"verified\":true,\"error\":\"\",\"speed_limit\":0,"
              "\"date\":\"2025-01-01 00:00:00\"}]");
}

TEST(DownloadCommands, TransitionsOfTheStateTable) {
    DownloadFixture f;
    auto q = putJob(*f.dl, "0000000a", JobStatus::queued);
    auto run = putJob(*f.dl, "0000000b", JobStatus::downloading);
    run->Resumable = true;
    run->Done = 1048576;
    run->Total = 2097152;
    auto plain = putJob(*f.dl, "0000000c", JobStatus::downloading);  // not resumable
    // The three slots stay taken once 0000000b is paused, so nothing starts here.
    putJob(*f.dl, "0000000d", JobStatus::starting);
    putJob(*f.dl, "0000000e", JobStatus::starting);

    // Unknown id: nothing changes, nothing is sent.
    cancelDownload(*f.dl, f.rec.emitter, "nope");
    pauseDownload(*f.dl, f.rec.emitter, "nope");
    retryDownload(*f.dl, f.rec.emitter, "nope");
    EXPECT_TRUE(f.rec.got.empty());

    pauseDownload(*f.dl, f.rec.emitter, "0000000c");  // refused, but the list is sent again
    EXPECT_EQ(f.job("0000000c").status, "downloading");
    EXPECT_EQ(f.rec.names().size(), 1u);

    pauseDownload(*f.dl, f.rec.emitter, "0000000b");
    EXPECT_EQ(f.job("0000000b").status, "paused");
    EXPECT_EQ(f.job("0000000b").info, "Paused \u2014 1.0 of 2.0 MB");
    EXPECT_EQ(run->paused.load(), 1);

    size_t sent = f.rec.names().size();
    retryDownload(*f.dl, f.rec.emitter, "0000000c");  // running: nothing sent
    EXPECT_EQ(f.rec.names().size(), sent);

    cancelDownload(*f.dl, f.rec.emitter, "0000000c");  // a running job keeps its status until its run stops
    cancelDownload(*f.dl, f.rec.emitter, "0000000c");
    EXPECT_EQ(f.job("0000000c").status, "downloading");
    EXPECT_TRUE(plain->canceled);

    cancelDownload(*f.dl, f.rec.emitter, "0000000a");
    EXPECT_EQ(f.job("0000000a").status, "cancelled");
    retryDownload(*f.dl, f.rec.emitter, "0000000a");
    EXPECT_EQ(f.job("0000000a").status, "queued");
    EXPECT_EQ(f.job("0000000a").info, "Queued\u2026");
    EXPECT_FALSE(q->canceled);

    q->Status = JobStatus::failed;
    clearCompletedDownloads(*f.dl, f.rec.emitter);
    EXPECT_FALSE(f.job("0000000a").present);
    EXPECT_TRUE(f.job("0000000b").present);
    {  // let the fixture end without runs: these jobs never had one
        std::lock_guard lk(f.dl->dlMu);
        f.dl->downloads.clear();
    }
}

TEST(DownloadAdd, DriveRootGoesToDownloadsWithToast) {
    for (const char* folder : {"C:", "c:\\", "Z:"}) {
        DownloadFixture f;
        std::string id = f.add(kDeadUrl, "a.bin", folder);
        ASSERT_FALSE(id.empty()) << folder;
        // The run may still be recording its signals on its own thread.
        const auto got = f.rec.snapshot();
        ASSERT_GE(got.size(), 1u);
        EXPECT_EQ(got[0].name, "error_toast");
        EXPECT_EQ(got[0].args[0], "Cannot save to drive root, using Downloads folder.");
        std::lock_guard lk(f.dl->dlMu);
        EXPECT_EQ(f.dl->downloads[id]->Path, platform::toWindows(f.home.native()) + "\\Downloads\\a.bin");
        EXPECT_TRUE(f.home.exists("Downloads"));
    }
}

TEST(DownloadAdd, NewJobIsQueuedAndNameStaysInsideFolder) {
    DownloadFixture f;
    std::string id = f.add(kDeadUrl, "..\\..\\evil.txt");
    ASSERT_FALSE(id.empty());
    {
        std::lock_guard lk(f.dl->dlMu);
        EXPECT_EQ(f.dl->downloads[id]->Path, f.folder() + "\\evil.txt");
        EXPECT_EQ(f.dl->downloads[id]->Name, "evil.txt");
        EXPECT_EQ(f.dl->downloads[id]->URL, kDeadUrl);
    }
    // The queued job starts at once and keeps sending rows while the test reads.
    auto got = f.rec.snapshot();
    EXPECT_EQ(got.at(0).name, "downloads_list_updated");
    util::Json first = util::parseJson(got[0].args[0].get<std::string>());
    EXPECT_EQ(first[0]["status"], "queued");
    EXPECT_EQ(first[0]["info"], "Queued\u2026");

    auto lastToast = [&f] {
        auto all = f.rec.snapshot();
        auto it = std::find_if(all.rbegin(), all.rend(), [](const auto& s) { return s.name == "error_toast"; });
        return it == all.rend() ? std::string() : it->args[0].get<std::string>();
    };
    EXPECT_TRUE(f.add(kDeadUrl, "..").empty());
    EXPECT_EQ(lastToast(), "Cannot create download folder: invalid file name");

    f.home.write("blocker", "a file where a folder should be");
    std::string blocked = f.add(kDeadUrl, "x.bin", platform::toWindows(f.home.native("blocker")) + "\\sub");
    EXPECT_TRUE(blocked.empty());
    EXPECT_EQ(lastToast().rfind("Cannot create download folder: ", 0), 0u);
    f.waitStatus(id, "failed");
}

TEST(DownloadDelete, RemovesHistoryEntryJobAndFile) {
    DownloadFixture f;
    std::string path = platform::toWindows(f.home.native("done.bin"));
    f.home.write("done.bin", "data");
    f.home.write("done.bin.oskdl", "{}");
    {
        std::lock_guard lk(f.dl->dlMu);
        f.dl->history.push_back({"00000001", "done.bin", path, "2025-01-01 00:00:00"});
    }
    putJob(*f.dl, "00000002", JobStatus::failed, path);
    std::string list = deleteFile(*f.dl, f.rec.emitter, path);
    EXPECT_EQ(list, "[]");
    EXPECT_FALSE(f.home.exists("done.bin"));
    EXPECT_FALSE(f.home.exists("done.bin.oskdl"));
    EXPECT_EQ(f.home.read(kHistory), "null");
    EXPECT_EQ(f.rec.names(), std::vector<std::string>{"downloads_list_updated"});

    deleteFile(*f.dl, f.rec.emitter, "C:\\");  // never the root of a drive
    EXPECT_EQ(f.rec.got.at(1).name, "error_toast");
    EXPECT_EQ(f.rec.got[1].args[0].get<std::string>().rfind("Cannot delete C:\\ ", 0), 0u);
}
