#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "fs/archives.h"
#include "fs/file_jobs.h"
#include "platform/zip_archive.h"
#include "support/path_lists.h"
#include "support/recorder.h"
#include "support/temp_dir.h"
#include "util/json.h"
#include "host/wire_values.h"

namespace fs = std::filesystem;

namespace {

// 30 files of 40 KiB (several blocks each) in "Work", packed in every format this build writes.
void writeWork(const TempDir& t) {
    for (int i = 0; i < 30; ++i)
        t.write("src/Work/f" + std::to_string(i) + ".bin", std::string(40 << 10, static_cast<char>('a' + i % 26)));
}

size_t itemsIn(const fs::path& folder) {
    size_t n = 0;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) ++n;
    return n;
}

const char* endingOf(platform::PackFormat f) {
    switch (f) {
        case platform::PackFormat::Zip: return ".zip";
        case platform::PackFormat::SevenZip: return ".7z";
        case platform::PackFormat::TarGz: return ".tar.gz";
        case platform::PackFormat::TarZst: return ".tar.zst";
    }
    return "";
}

// Records the signals and, once a job of `kind` has counted, asks it to stop.
struct CancellingRecorder {
    FileJobs jobs;
    SignalRecorder rec;
    std::string kind;
    util::Emitter emitter{[this](std::string script) {
        rec.record(script);
        auto last = rec.snapshot().back();
        if (last.name == "file_job_progress" && last.args[1] == kind && last.args[2] == false)
            cancelFileJob(jobs, last.args[0].get<std::string>());
    }};
};

// Waits for "file_job_done" and answers its arguments.
util::Json jobDone(SignalRecorder& rec) {
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         std::chrono::steady_clock::now() < end;) {
        for (const auto& s : rec.snapshot())
            if (s.name == "file_job_done") return s.args;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return nullptr;
}

}  // namespace

TEST(ArchiveJobs, ATickThatSaysStopLeavesNothingInEveryFormat) {
    for (auto format : platform::packFormats()) {
        TempDir t;
        writeWork(t);
        const std::string name = std::string("w") + endingOf(format);
        // Creation: the ticks count the sources' bytes; stopped half way, no archive is left.
        uint64_t last = 0;
        int calls = 0;
        auto made = platform::writeArchive({t.at("src/Work")}, t.at(name), format, platform::PackLevel::Fast,
                                           [&](uint64_t done, const std::string&) {
                                               EXPECT_GE(done, last);
                                               last = done;
                                               ++calls;
                                               return true;
                                           });
        ASSERT_TRUE(made.ok) << made.message;
        EXPECT_EQ(last, 30u * (40u << 10)) << name;
        auto stopped = platform::writeArchive(
            {t.at("src/Work")}, t.at("stopped" + std::string(endingOf(format))), format, platform::PackLevel::Fast,
            [&, n = 0](uint64_t, const std::string&) mutable { return ++n < calls / 2; });
        EXPECT_FALSE(stopped.ok);
        EXPECT_TRUE(stopped.cancelled) << name;
        EXPECT_FALSE(t.exists("stopped" + std::string(endingOf(format)))) << name;

        // Extraction: the ticks count the archive's bytes read; stopped, nothing is left.
        uint64_t read = 0;
        int reads = 0;
        auto whole =
            platform::extractArchive(t.at(name), t.at("whole"), UINT64_MAX, "", [&](uint64_t done, const std::string&) {
                read = std::max(read, done);
                ++reads;
                return true;
            });
        ASSERT_TRUE(whole.ok) << whole.message;
        EXPECT_GT(read, 0u) << name;
        EXPECT_LE(read, fs::file_size(t.entry(name))) << name;
        EXPECT_EQ(itemsIn(t.entry("whole")), 31u) << name;
        auto cut =
            platform::extractArchive(t.at(name), t.at("cut/inside"), UINT64_MAX, "",
                                     [&, n = 0](uint64_t, const std::string&) mutable { return ++n < reads / 2; });
        EXPECT_TRUE(cut.cancelled) << name << ": " << cut.message;
        EXPECT_FALSE(t.exists("cut")) << name;  // the folders it made went too
    }
}

TEST(ArchiveJobs, ExtractAndCompressRunAsFileJobsWithProgressAndCancel) {
    TempDir t;
    writeWork(t);
    {
        // Compress to completion: progress of kind "compress" up to the sources' bytes.
        CancellingRecorder r;
        r.kind = "none";
        const std::string id = startCompressJob(r.jobs, {win(t.path / "src/Work")}, win(t.path / "w.zip"),
                                                packFormatOf("zip"), packLevelOf("fast"), r.emitter, nullptr);
        ASSERT_NE(id, "");
        util::Json done = jobDone(r.rec);
        EXPECT_EQ(done, util::Json::array({id, "compress", 1, false, util::Json::array()}));
        uint64_t total = 0;
        for (const auto& s : r.rec.snapshot())
            if (s.name == "file_job_progress" && s.args[2] == false) total = s.args[4].get<uint64_t>();
        EXPECT_EQ(total, 30u * (40u << 10));
        EXPECT_TRUE(t.exists("w.zip"));
    }
    {
        // Extract, cancelled once it has counted: nothing extracted, no staging folder left.
        CancellingRecorder r;
        r.kind = "extract";
        fs::create_directories(t.entry("dest"));
        const std::string id = startExtractJob(r.jobs, win(t.path / "w.zip"), win(t.path / "dest"),
                                               pasteDecisionsOf("{}"), "", r.emitter, nullptr);
        ASSERT_NE(id, "");
        util::Json done = jobDone(r.rec);
        EXPECT_EQ(done, util::Json::array({id, "extract", 0, true, util::Json::array()}));
        EXPECT_EQ(itemsIn(t.entry("dest")), 0u);
        bool toasted = false;
        for (const auto& s : r.rec.snapshot())
            toasted = toasted || (s.name == "error_toast" && s.args[0] == "Extraction cancelled: nothing was written");
        EXPECT_TRUE(toasted);
    }
    {
        // Compress, cancelled: no archive.
        CancellingRecorder r;
        r.kind = "compress";
        startCompressJob(r.jobs, {win(t.path / "src/Work")}, win(t.path / "c.7z"), packFormatOf("7z"),
                         packLevelOf("fast"), r.emitter, nullptr);
        util::Json done = jobDone(r.rec);
        EXPECT_EQ(done[3], true);
        EXPECT_FALSE(t.exists("c.7z"));
    }
    {
        // Extract to the end: the archive's bytes, the items in place, the same "archive_done".
        CancellingRecorder r;
        r.kind = "none";
        const std::string id = startExtractJob(r.jobs, win(t.path / "w.zip"), win(t.path / "dest"),
                                               pasteDecisionsOf("{}"), "", r.emitter, nullptr);
        util::Json done = jobDone(r.rec);
        EXPECT_EQ(done, util::Json::array({id, "extract", 1, false, util::Json::array()}));
        EXPECT_EQ(itemsIn(t.entry("dest")), 31u);
        auto got = r.rec.snapshot();
        bool announced = false;
        for (const auto& s : got) announced = announced || (s.name == "archive_done" && s.args[0] == true);
        EXPECT_TRUE(announced);
    }
    // What starts nothing answers "".
    FileJobs jobs;
    SignalRecorder rec;
    EXPECT_EQ(
        startExtractJob(jobs, win(t.path / "src/Work/f1.bin"), "", pasteDecisionsOf("{}"), "", rec.emitter, nullptr),
        "");
    EXPECT_EQ(startCompressJob(jobs, {}, "", packFormatOf("zip"), packLevelOf("normal"), rec.emitter, nullptr), "");
    EXPECT_EQ(startCompressJob(jobs, {win(t.path / "src/Work")}, "", packFormatOf("rar"), packLevelOf("normal"),
                               rec.emitter, nullptr),
              "");
}
