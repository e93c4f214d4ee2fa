// Reading the program's own files and files the user points at: only regular files, never waiting
// on a pipe; and the temporary files that interrupted saves leave behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "downloads/download.h"
#include "downloads/history.h"
#include "downloads/part_file.h"
#include "fs/item_edits.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "settings/config.h"
#include "settings/quick_access.h"
#include "support/temp_dir.h"
#include "support/waiting_pipe.h"
#include "platform/atomic_file.h"

namespace fs = std::filesystem;

namespace {

void setAge(const fs::path& p, std::chrono::seconds age) {
    fs::last_write_time(p, fs::file_time_type::clock::now() - age);
}

}  // namespace

TEST(StateFiles, ReadersTakeRegularFilesOnly) {
    TempDir t;
    t.write("small.txt", "hello");
    t.write("exact.txt", std::string(64, 'x'));
    t.write("over.txt", std::string(65, 'x'));
    t.write("empty.txt", "");
    fs::create_directory(t.path / "folder");
    WaitingPipe pipe(t.path / "pipe");
    fs::create_symlink("/dev/zero", t.path / "zero-link");
    fs::create_symlink(t.path / "small.txt", t.path / "file-link");
    struct Case {
        std::string name;
        std::optional<std::string> whole;  // readWholeFile with a 64-byte limit
        std::string head;                  // readFileHead of 3 bytes
    } cases[] = {
        {"small.txt", "hello", "hel"},
        {"exact.txt", std::string(64, 'x'), "xxx"},
        {"over.txt", std::nullopt, "xxx"},
        {"empty.txt", "", ""},
        {"file-link", "hello", "hel"},
        {"folder", std::nullopt, ""},
        {"pipe", std::nullopt, ""},
        {"zero-link", std::nullopt, ""},
        {"missing", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        auto whole = platform::readWholeFile(t.at(c.name), 64);
        EXPECT_EQ(whole ? std::optional(*whole) : std::nullopt, c.whole) << c.name;
        EXPECT_EQ(platform::readFileHead(t.at(c.name), 3).valueOr(""), c.head) << c.name;
    }
    EXPECT_EQ(platform::readWholeFile(t.at("over.txt"), 64).error(), std::errc::file_too_large);
    // The files of the system that report no size still read whole.
    auto proc = platform::readWholeFile(platform::NativePath::fromSystem("/proc/self/stat"), 1 << 20);
    ASSERT_TRUE(proc.ok());
    EXPECT_FALSE(proc->empty());
    EXPECT_EQ(platform::openRegularForRead(t.at("pipe")).error(), std::errc::invalid_argument);
    EXPECT_EQ(platform::openRegularForRead(t.at("folder")).error(), std::errc::is_a_directory);
    EXPECT_EQ(platform::openRegularForRead(t.at("missing")).error(), std::errc::no_such_file_or_directory);
    auto opened = platform::openRegularForRead(t.at("small.txt"));
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened->size, 5);
}

TEST(StateFiles, WritersTakeRegularFilesOnly) {
    TempDir t;
    t.write("old.bin", "old bytes");
    WaitingPipe pipe(t.path / "pipe");
    fs::create_symlink("/dev/null", t.path / "null-link");
    for (const char* name : {"pipe", "null-link"}) {
        EXPECT_EQ(platform::createEmpty(t.at(name)).error(), std::errc::invalid_argument) << name;
        EXPECT_FALSE(platform::openForWrite(t.at(name)).ok()) << name;
    }
    EXPECT_TRUE(fs::is_fifo(t.path / "pipe"));
    EXPECT_EQ(platform::openForWrite(t.at("missing")).error(), std::errc::no_such_file_or_directory);
    auto f = platform::createEmpty(t.at("old.bin"));
    ASSERT_TRUE(f.ok());
    EXPECT_TRUE(platform::writeAt(*f, "new", 3, 0));
    f->reset();
    EXPECT_EQ(t.read("old.bin"), "new");
    f = platform::openForWrite(t.at("old.bin"));
    ASSERT_TRUE(f.ok());
    EXPECT_TRUE(platform::writeAt(*f, "!", 1, 3));
    f->reset();
    EXPECT_EQ(t.read("old.bin"), "new!");
}

TEST(StateFiles, PipesInPlaceOfTheStateFilesGiveDefaultsAtOnce) {
    TempHome h;
    std::vector<std::unique_ptr<WaitingPipe>> pipes;
    pipes.push_back(std::make_unique<WaitingPipe>(h.path / ".oskelifile_explorer_config.json",
                                                  R"({"theme": "dark", "oskeli_migrated": true})"));
    pipes.push_back(std::make_unique<WaitingPipe>(h.path / ".oskelifile_downloads.json",
                                                  R"([{"id": "1", "name": "a", "path": "C:\\a", "date": "x"}])"));
    pipes.push_back(std::make_unique<WaitingPipe>(h.path / ".oskelifile_frequent.json", R"({"C:\\a": 5})"));
    Settings s;
    Downloads dl;
    loadConfig(s);
    loadHistory(dl);
    loadFrequent(s);
    EXPECT_EQ(s.cfg.Theme, "oskeli");
    EXPECT_TRUE(dl.history.empty());
    EXPECT_TRUE(s.frequent.empty());
    for (const char* name : {".oskelifile_explorer_config.json", ".oskelifile_downloads.json", ".oskelifile_frequent.json"})
        EXPECT_TRUE(fs::is_fifo(h.path / name)) << name;  // nothing was written in their place
}

TEST(StateFiles, DevicesAndHugeFilesGiveDefaults) {
    TempHome h;
    fs::create_symlink("/dev/zero", h.path / ".oskelifile_explorer_config.json");
    fs::create_symlink("/dev/urandom", h.path / ".oskelifile_frequent.json");
    {
        // Sparse: larger than any history could be, without filling the disk.
        const platform::FileHandle f(
            ::open((h.path / ".oskelifile_downloads.json").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        ASSERT_TRUE(f);
        ASSERT_EQ(::ftruncate(f.fd(), int64_t{65} << 20), 0);
    }
    Settings s;
    Downloads dl;
    loadConfig(s);
    loadHistory(dl);
    loadFrequent(s);
    EXPECT_EQ(s.cfg.Theme, "oskeli");
    EXPECT_TRUE(dl.history.empty());
    EXPECT_TRUE(s.frequent.empty());
}

TEST(StateFiles, ReadTextFileSkipsPipesAndDevices) {
    TempDir t;
    t.write("a.txt", "text");
    WaitingPipe pipe(t.path / "pipe.txt", "from the pipe");
    fs::create_symlink("/dev/zero", t.path / "zero.txt");
    EXPECT_EQ(readTextFile(platform::toWindows(t.native("a.txt"))), "text");
    EXPECT_EQ(readTextFile(platform::toWindows(t.native("pipe.txt"))), "");
    EXPECT_EQ(readTextFile(platform::toWindows(t.native("zero.txt"))), "");
}

TEST(StateFiles, AtomicSavesUseARecognisableTemporaryName) {
    auto tempName = [](const std::string& target, std::string_view digits) {
        return platform::atomicTempName(platform::NativePath::fromSystem(target), digits).text();
    };
    EXPECT_EQ(tempName("/h/.oskelifile_frequent.json", "42"), "/h/.oskelifile_frequent.json.oskeli-tmp-42");
    EXPECT_EQ(tempName("/d/movie.mkv.oskdl", "7"), "/d/.movie.mkv.oskdl.oskeli-tmp-7");
    EXPECT_EQ(tempName("plain.json", "1"), ".plain.json.oskeli-tmp-1");
    TempDir t;
    ASSERT_TRUE(platform::writeFileAtomic(t.at("saved.json"), "{}"));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(t.path)) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"saved.json"});
}

TEST(StateFiles, StaleTemporaryFilesAreRemovedAtStart) {
    TempHome h;
    const auto old = std::chrono::seconds(120);
    struct Case {
        std::string name;
        bool removed;
    } cases[] = {
        {".oskelifile_explorer_config.json.oskeli-tmp-123", true},
        {".oskelifile_downloads.json.oskeli-tmp-9", true},
        {".oskelifile_frequent.json.oskeli-tmp-4294967295", true},
        {".oskelifile_explorer_config.json.tmp3141592", true},  // as earlier versions named them
        {".oskelifile_explorer_config.json.oskeli-tmp-", false},
        {".oskelifile_explorer_config.json.oskeli-tmp-12a", false},
        {".oskelifile_explorer_config.json.tmp", false},
        {".oskelifile_explorer_config.json.tmp-1", false},
        {".other.json.oskeli-tmp-1", false},
        {"notes.tmp1", false},
        {".oskelifile_explorer_config.jsonx.oskeli-tmp-1", false},
    };
    for (const auto& c : cases) {
        h.write(c.name, "partial");
        setAge(h.path / c.name, old);
    }
    // A save of another instance still running: recent, or old but holding its lock.
    const std::string fresh = ".oskelifile_explorer_config.json.oskeli-tmp-555";
    const std::string locked = ".oskelifile_frequent.json.oskeli-tmp-777";
    h.write(fresh, "being written");
    h.write(locked, "being written");
    setAge(h.path / locked, old);
    platform::FileHandle lock(::open((h.path / locked).c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(lock.fd(), LOCK_EX | LOCK_NB), 0);
    // Only regular files are removed, never what a link points to.
    h.write("target.txt", "kept");
    setAge(h.path / "target.txt", old);
    fs::create_symlink(h.path / "target.txt", h.path / ".oskelifile_downloads.json.oskeli-tmp-66");
    fs::create_directory(h.path / ".oskelifile_downloads.json.oskeli-tmp-67");
    setAge(h.path / ".oskelifile_downloads.json.oskeli-tmp-67", old);

    removeStaleSaves();

    for (const auto& c : cases) EXPECT_EQ(h.exists(c.name), !c.removed) << c.name;
    EXPECT_TRUE(h.exists(fresh));
    EXPECT_TRUE(h.exists(locked));
    EXPECT_EQ(h.read("target.txt"), "kept");
    EXPECT_TRUE(fs::is_symlink(h.path / ".oskelifile_downloads.json.oskeli-tmp-66"));
    EXPECT_TRUE(fs::is_directory(h.path / ".oskelifile_downloads.json.oskeli-tmp-67"));

    lock.reset();  // the other instance's save ended without renaming: stale from now on
    removeStaleSaves();
    EXPECT_FALSE(h.exists(locked));
    EXPECT_TRUE(h.exists(fresh));
}

TEST(StateFiles, ResumeFileTemporariesAreRemovedWhenTheResumeFileIsRead) {
    TempDir t;
    const std::string target = t.native("movie.mkv");
    ASSERT_TRUE(savePart(target, {"http://x/movie.mkv", 10, {{0, 9, 4}}}).ok());
    t.write(".movie.mkv.oskdl.oskeli-tmp-31", "{\"url\":");
    t.write(".other.mkv.oskdl.oskeli-tmp-31", "{\"url\":");
    setAge(t.path / ".movie.mkv.oskdl.oskeli-tmp-31", std::chrono::seconds(120));
    setAge(t.path / ".other.mkv.oskdl.oskeli-tmp-31", std::chrono::seconds(120));
    auto part = loadPart(target);
    ASSERT_TRUE(part.has_value());
    EXPECT_EQ(part->Segs.at(0).Done, 4);
    EXPECT_FALSE(t.exists(".movie.mkv.oskdl.oskeli-tmp-31"));
    EXPECT_TRUE(t.exists(".other.mkv.oskdl.oskeli-tmp-31"));  // belongs to another download
}

// A save that did not reach the disk is no reason to skip the next one of the same bytes.
TEST(StateFiles, AnOrderedSaveThatFailedIsWrittenAgainUnchanged) {
    TempDir t;
    const std::string path = platform::toWindows(t.native("jobs.json"));
    fs::create_directory(t.entry("jobs.json"));  // the save cannot replace a folder
    OrderedSave save;
    writeInOrder(save, 1, path, "[1]", true);
    ASSERT_TRUE(fs::is_directory(t.entry("jobs.json")));
    fs::remove(t.entry("jobs.json"));
    writeInOrder(save, 2, path, "[1]", true);
    EXPECT_EQ(t.read("jobs.json"), "[1]");
    EXPECT_EQ(save.written, 2u);
}
