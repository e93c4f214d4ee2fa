// Deleting one row of the downloads list (its file to the trash) and taking a row off the list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "support/download_fixture.h"
#include "support/gio_sandbox.h"
#include "util/json_read.h"

namespace fs = std::filesystem;

namespace {
const char* kHistory = ".oskelifile_downloads.json";

// The content of the trashed item that came from `nativePath`, if the home trash holds one.
std::optional<std::string> trashedFrom(const std::string& nativePath) {
    fs::path trash = gio_sandbox::homeTrash();
    std::error_code ec;
    for (const auto& info : fs::directory_iterator(trash / "info", ec)) {
        std::ifstream in(info.path());
        std::string text((std::istreambuf_iterator<char>(in)), {});
        if (text.find("\nPath=" + nativePath + "\n") == std::string::npos) continue;
        fs::path item = trash / "files" / info.path().stem();
        std::ifstream body(item, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(body)), {});
    }
    return std::nullopt;
}

std::vector<std::string> rowIds(const std::string& listJson) {
    std::vector<std::string> ids;
    for (const auto& r : util::parseJson(listJson)) ids.push_back(r["id"].get<std::string>());
    std::sort(ids.begin(), ids.end());
    return ids;
}

void history(DownloadFixture& f, const std::string& id, const std::string& name) {
    std::lock_guard lk(f.dl->dlMu);
    f.dl->history.push_back({id, name, f.folder() + "\\" + name, "2025-01-01 00:00:00"});
}
}  // namespace

TEST(DownloadDelete, OneRowByIdGoesToTheTrashAndOthersStay) {
    DownloadFixture f;
    f.home.write("dl/r-one.bin", "one");
    f.home.write("dl/r-two.bin", "two");
    f.home.write("dl/r-paused.bin", "part");
    f.home.write("dl/r-paused.bin.oskdl", "{}");
    history(f, "00000001", "r-one.bin");
    history(f, "00000002", "r-two.bin");
    auto paused = f.put("00000003", JobStatus::paused, f.folder() + "\\r-paused.bin");
    f.put("00000004", JobStatus::failed, f.folder() + "\\r-gone.bin");  // its file never came

    // [id, answer, rows left]
    const struct {
        const char* id;
        const char* answer;
        std::vector<std::string> left;
    } cases[] = {
        {"00000001", "recycled", {"00000002", "00000003", "00000004"}},
        {"00000003", "recycled", {"00000002", "00000004"}},
        {"00000004", "removed", {"00000002"}},
        {"nope", "", {"00000002"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        f.rec.got.clear();
        EXPECT_EQ(deleteDownload(*f.dl, f.rec.emitter, c.id), c.answer);
        ASSERT_EQ(f.rec.names(), std::vector<std::string>{"downloads_list_updated"});
        EXPECT_EQ(rowIds(f.rec.got[0].args[0].get<std::string>()), c.left);
    }
    EXPECT_EQ(trashedFrom(f.nativeTarget("r-one.bin")), "one");
    EXPECT_EQ(trashedFrom(f.nativeTarget("r-paused.bin")), "part");
    EXPECT_FALSE(f.home.exists("dl/r-one.bin"));
    EXPECT_FALSE(f.home.exists("dl/r-paused.bin.oskdl"));  // the resume file is the program's own: gone
    EXPECT_EQ(f.home.read("dl/r-two.bin"), "two");
    EXPECT_TRUE(paused->canceled);
    util::Json saved = util::parseJson(f.home.read(kHistory));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]["id"], "00000002");
}

// A row whose path is a drive root or the home folder itself never sends that folder anywhere.
TEST(DownloadDelete, ProtectedFoldersKeepRowAndFolder) {
    DownloadFixture f;
    const std::string home = platform::toWindows(f.home.native());
    for (const std::string& path : {std::string("C:\\"), home}) {
        SCOPED_TRACE(path);
        f.rec.got.clear();
        {
            std::lock_guard lk(f.dl->dlMu);
            f.dl->history.clear();
            f.dl->history.push_back({"00000001", "x", path, "2025-01-01 00:00:00"});
        }
        EXPECT_EQ(deleteDownload(*f.dl, f.rec.emitter, "00000001"), "");
        ASSERT_EQ(f.rec.names(), (std::vector<std::string>{"error_toast", "downloads_list_updated"}));
        EXPECT_EQ(f.rec.got[0].args[0].get<std::string>(),
                  "Cannot delete " + path + " \u2014 drives and the home folder are protected");
        EXPECT_EQ(rowIds(f.rec.got[1].args[0].get<std::string>()), std::vector<std::string>{"00000001"});
        EXPECT_TRUE(std::filesystem::is_directory(f.home.path));
    }
}

TEST(DownloadDelete, ByPathRecyclesAndTakesOneJob) {
    DownloadFixture f;
    const std::string path = f.folder() + "\\p-shared.bin";
    f.home.write("dl/p-shared.bin", "shared");
    auto failed = f.put("00000001", JobStatus::failed, path);
    auto running = f.put("00000002", JobStatus::downloading, path);
    // The stopped job goes; the file stays, since the running one still writes it.
    EXPECT_EQ(rowIds(deleteFile(*f.dl, f.rec.emitter, path)), std::vector<std::string>{"00000002"});
    EXPECT_TRUE(failed->canceled);
    EXPECT_FALSE(failed->deleted);
    EXPECT_FALSE(running->canceled);
    EXPECT_EQ(f.home.read("dl/p-shared.bin"), "shared");
    // Then the running one, and its file to the trash.
    EXPECT_EQ(deleteFile(*f.dl, f.rec.emitter, path), "[]");
    EXPECT_TRUE(running->canceled && running->deleted);
    EXPECT_FALSE(f.home.exists("dl/p-shared.bin"));
    EXPECT_EQ(trashedFrom(f.nativeTarget("p-shared.bin")), "shared");
    std::lock_guard lk(f.dl->dlMu);
    f.dl->downloads.clear();
}

TEST(DownloadRemove, TakesTheRowOffAndLeavesTheFiles) {
    DownloadFixture f;
    f.home.write("dl/k-done.bin", "done");
    f.home.write("dl/k-part.bin", "part");
    f.home.write("dl/k-part.bin.oskdl", "{}");
    history(f, "00000001", "k-done.bin");
    history(f, "00000002", "k-other.bin");
    auto paused = f.put("00000003", JobStatus::paused, f.folder() + "\\k-part.bin");
    EXPECT_TRUE(removeDownload(*f.dl, f.rec.emitter, "00000001"));
    EXPECT_TRUE(removeDownload(*f.dl, f.rec.emitter, "00000003"));
    EXPECT_FALSE(removeDownload(*f.dl, f.rec.emitter, "00000009"));
    ASSERT_EQ(f.rec.names().size(), 3u);
    EXPECT_EQ(rowIds(f.rec.got.back().args[0].get<std::string>()), std::vector<std::string>{"00000002"});
    EXPECT_EQ(f.home.read("dl/k-done.bin"), "done");
    EXPECT_EQ(f.home.read("dl/k-part.bin"), "part");
    EXPECT_TRUE(f.home.exists("dl/k-part.bin.oskdl"));
    EXPECT_TRUE(paused->canceled);
    EXPECT_FALSE(paused->deleted);
    EXPECT_EQ(util::parseJson(f.home.read(kHistory)).size(), 1u);
}
