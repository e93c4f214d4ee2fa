// Names of new downloads: the next free "name (n).ext" beside files and jobs that are not an
// unfinished download of the same URL.
#include <gtest/gtest.h>

#include <filesystem>

#include "downloads/free_name.h"
#include "downloads/part_file.h"
#include "support/download_fixture.h"
#include "util/json_read.h"

namespace fs = std::filesystem;

namespace {
const std::string kUrl = "http://127.0.0.1:9/a.bin";  // nothing listens: runs fail fast

// Leaves an unfinished download of `url` at dl/<name>: a file of `size` bytes and its resume file.
void unfinished(DownloadFixture& f, const std::string& name, const std::string& url, int64_t total, int64_t size) {
    f.home.write("dl/" + name, std::string(static_cast<size_t>(size), 'p'));
    ASSERT_TRUE(savePart(f.nativeTarget(name), partInfo{url, total, planSegments(total)}).ok());
}
}  // namespace

TEST(FreeName, NumberGoesBeforeTheExtension) {
    const struct {
        const char* name;
        int n;
        const char* numbered;
    } cases[] = {
        {"a.zip", 1, "a (1).zip"},       {"a.b.c", 2, "a.b (2).c"},          {"README", 3, "README (3)"},
        {".bashrc", 1, ".bashrc (1)"},   {"x.tar.gz", 1, "x (1).tar.gz"},    {"X.TAR.XZ", 12, "X (12).TAR.XZ"},
        {".tar.gz", 1, ".tar (1).gz"},   {"name.", 1, "name (1)."},         {"tar.gz", 1, "tar (1).gz"},
    };
    for (const auto& c : cases) EXPECT_EQ(numberedName(c.name, c.n), c.numbered) << c.name;
}

TEST(FreeName, ExistingFilesJobsAndUnfinishedDownloads) {
    // [case, what is there before, name wanted, name given]
    const struct {
        const char* what;
        std::function<void(DownloadFixture&)> setup;
        const char* wanted;
        const char* given;
    } cases[] = {
        {"nothing there", [](DownloadFixture&) {}, "a.bin", "a.bin"},
        {"an unrelated file", [](DownloadFixture& f) { f.home.write("dl/a.bin", "mine"); }, "a.bin", "a (1).bin"},
        {"two taken", [](DownloadFixture& f) { f.home.write("dl/a.bin", "1"); f.home.write("dl/a (1).bin", "2"); },
         "a.bin", "a (2).bin"},
        {"a folder of that name", [](DownloadFixture& f) { fs::create_directories(f.home.path / "dl/a.bin"); }, "a.bin",
         "a (1).bin"},
        {"a dangling link", [](DownloadFixture& f) {
             fs::create_directories(f.home.path / "dl");
             fs::create_symlink(f.home.path / "nowhere", f.home.path / "dl/a.bin");
         }, "a.bin", "a (1).bin"},
        {"a queued job", [](DownloadFixture& f) { f.put("00000001", JobStatus::queued, f.folder() + "\\a.bin", kUrl); }, "a.bin",
         "a (1).bin"},
        {"a paused and a running job", [](DownloadFixture& f) {
             f.put("00000001", JobStatus::paused, f.folder() + "\\a.bin", kUrl);
             f.put("00000002", JobStatus::downloading, f.folder() + "\\a (1).bin");
         }, "a.bin", "a (2).bin"},
        {"a failed job with no file", [](DownloadFixture& f) { f.put("00000001", JobStatus::failed, f.folder() + "\\a.bin"); }, "a.bin",
         "a.bin"},
        {"unfinished, same URL", [](DownloadFixture& f) { unfinished(f, "a.bin", kUrl, 100, 100); }, "a.bin", "a.bin"},
        {"unfinished, another URL", [](DownloadFixture& f) { unfinished(f, "a.bin", kUrl + "?v=2", 100, 100); }, "a.bin",
         "a (1).bin"},
        {"unfinished, file shorter than its size", [](DownloadFixture& f) { unfinished(f, "a.bin", kUrl, 100, 99); },
         "a.bin", "a (1).bin"},
        {"a resume file alone", [](DownloadFixture& f) {
             ASSERT_TRUE(savePart(f.nativeTarget("a.bin"), partInfo{kUrl, 5, planSegments(5)}).ok());
         },
         "a.bin", "a.bin"},
        {"same URL resumed under its numbered name", [](DownloadFixture& f) {
             f.home.write("dl/a.bin", "mine");
             unfinished(f, "a (1).bin", kUrl, 10, 10);
         }, "a.bin", "a (1).bin"},
        {"same URL, but its job is still paused", [](DownloadFixture& f) {
             unfinished(f, "a.bin", kUrl, 10, 10);
             f.put("00000001", JobStatus::paused, f.folder() + "\\a.bin", kUrl);
         }, "a.bin", "a (1).bin"},
        {"a compressed tar", [](DownloadFixture& f) { f.home.write("dl/s.tar.gz", "x"); }, "s.tar.gz", "s (1).tar.gz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DownloadFixture f;
        fs::create_directories(f.home.path / "dl");
        c.setup(f);
        const std::string before = f.home.exists("dl/a.bin") && fs::is_regular_file(f.home.path / "dl/a.bin")
                                       ? f.home.read("dl/a.bin") : "";
        EXPECT_EQ(getFreeDownloadName(*f.dl, f.folder(), c.wanted, kUrl), c.given);
        EXPECT_TRUE(f.rec.got.empty());  // asking changes nothing and sends nothing

        // The job added gets that name, shows it in its row and answers it.
        f.rec.got.clear();
        EXPECT_EQ(startExternalDownloadFast(*f.dl, f.rec.emitter, kUrl, c.wanted, f.folder()), c.given);
        auto got = f.rec.snapshot();  // the job runs and sends rows meanwhile
        ASSERT_FALSE(got.empty());
        util::Json rows = util::parseJson(got[0].args[0].get<std::string>());
        bool listed = false;
        for (const auto& r : rows)
            if (r["name"] == c.given && r["path"] == f.folder() + "\\" + c.given && r["status"] == "queued") listed = true;
        EXPECT_TRUE(listed) << rows.dump();
        ASSERT_TRUE(f.waitIdle());
        if (!before.empty() && std::string(c.given) != "a.bin") {
            EXPECT_EQ(f.home.read("dl/a.bin"), before);
        }
        std::lock_guard lk(f.dl->dlMu);
        f.dl->downloads.clear();
    }
}

TEST(FreeName, FolderRulesAndRefusedNames) {
    DownloadFixture f;
    f.home.write("Downloads/a.bin", "x");
    // A drive root stands for the Downloads folder, as when the download is added.
    EXPECT_EQ(getFreeDownloadName(*f.dl, "C:", "a.bin", kUrl), "a (1).bin");
    // A name is kept inside the folder; one that leaves no name is refused.
    EXPECT_EQ(getFreeDownloadName(*f.dl, f.folder(), "..\\..\\b.bin", kUrl), "b.bin");
    EXPECT_EQ(getFreeDownloadName(*f.dl, f.folder(), "..", kUrl), "");
    EXPECT_TRUE(f.rec.got.empty());
}
