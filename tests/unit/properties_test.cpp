#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <regex>

#include "fs/path_parts.h"
#include "fs/properties.h"
#include "platform/paths.h"
#include "platform/volume_space.h"
#include "support/temp_dir.h"
#include "util/json_read.h"
#include "platform/local_time.h"
#include "util/time_text.h"

namespace fs = std::filesystem;

namespace {

std::string win(const fs::path& p) { return platform::toWindows(p.string()); }
util::Json props(const fs::path& p) { return util::parseJson(getProperties(win(p))); }

struct TimeZone {
    std::string saved = std::getenv("TZ") ? std::getenv("TZ") : "";
    bool had = std::getenv("TZ") != nullptr;
    explicit TimeZone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    ~TimeZone() {
        if (had) setenv("TZ", saved.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
};

}  // namespace

TEST(Properties, MissingPathIsAnError) {
    TempDir t;
    EXPECT_EQ(getProperties(win(t.path / "missing")), R"({"error":"not found"})");
}

TEST(Properties, FileKeysInOrderWithDatesInLocalTime) {
    TempDir t;
    t.write("dir/report.txt", "12345");
    // 2021-03-04 05:06:07 UTC
    fs::last_write_time(t.path / "dir/report.txt", fs::file_time_type::clock::from_sys(
                                                        std::chrono::sys_seconds{std::chrono::seconds{1614834367}}));
    util::Json p;
    {
        TimeZone utc("UTC0");
        p = props(t.path / "dir/report.txt");
        EXPECT_EQ(p["modified"], "2021-03-04 05:06:07");
    }
    {
        TimeZone east("XYZ-3:30");
        EXPECT_EQ(props(t.path / "dir/report.txt")["modified"], "2021-03-04 08:36:07");
    }
    std::vector<std::string> keys;
    for (auto it = p.begin(); it != p.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"accessed", "attributes", "created", "is_dir", "location", "modified", "name", "size"}));
    EXPECT_EQ(p["name"], "report.txt");
    EXPECT_EQ(p["location"], win(t.path / "dir"));
    EXPECT_EQ(p["size"], 5);
    EXPECT_EQ(p["is_dir"], false);
    const std::regex layout(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
    EXPECT_TRUE(std::regex_match(p["accessed"].get<std::string>(), layout));
    EXPECT_TRUE(std::regex_match(p["created"].get<std::string>(), layout));
}

TEST(Properties, CreationTimeIsTheBirthTimeOrTheZeroTime) {
    TempDir t;
    t.write("new.txt", "x");
    struct statx sx;
    ASSERT_EQ(::statx(AT_FDCWD, (t.path / "new.txt").c_str(), 0, STATX_BTIME, &sx), 0);
    std::string created = props(t.path / "new.txt")["created"];
    if (!(sx.stx_mask & STATX_BTIME)) {
        EXPECT_EQ(created, util::kZeroDateTime);
        return;
    }
    auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    EXPECT_TRUE(created == platform::localDateTime(now) || created == platform::localDateTime(now - 1)) << created;
}

TEST(Properties, AttributeNames) {
    struct Case {
        const char* name;
        bool folder;
        fs::perms perms;
        const char* expected;
    };
    using P = fs::perms;
    const Case cases[] = {
        {"plain.txt", false, P::owner_read | P::owner_write, "Archive"},
        {"locked.txt", false, P::owner_read, "Read-only, Archive"},
        {".hidden.txt", false, P::owner_read, "Read-only, Hidden, Archive"},
        {"folder", true, P::owner_all, "Normal"},
        {".hidden-folder", true, P::owner_all, "Hidden"},
        {"locked-folder", true, P::owner_read | P::owner_exec, "Read-only"},
    };
    TempDir t;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path p = t.path / c.name;
        if (c.folder) fs::create_directory(p);
        else t.write(c.name, "x");
        fs::permissions(p, c.perms);
        EXPECT_EQ(props(p)["attributes"], c.expected);
    }
}

TEST(Properties, FolderTotalsCountFilesBelowOnly) {
    TempDir t;
    fs::create_directories(t.path / "empty");
    t.write("tree/one.txt", "1");
    t.write("tree/sub/two.txt", "22");
    t.write("tree/sub/three.txt", "333");
    fs::create_directories(t.path / "tree/sub/nothing/deeper");
    t.write("outside/big.bin", std::string(10000, 'b'));
    fs::create_directory_symlink(t.path / "outside", t.path / "tree/link-to-outside");  // not followed
    const struct {
        const char* folder;
        int64_t count, size;
    } cases[] = {{"empty", 0, 0}, {"tree", 4, 6 + static_cast<int64_t>((t.path / "outside").string().size())}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        util::Json p = props(t.path / c.folder);
        EXPECT_EQ(p["is_dir"], true);
        EXPECT_EQ(p["item_count"], c.count);  // the link counts as one non-folder entry
        EXPECT_EQ(p["size"], c.size);         // its length is that of the link itself
    }
}

TEST(Properties, LinkToAFolderIsNotEntered) {
    TempDir t;
    t.write("outside/big.bin", std::string(10000, 'b'));
    t.write("outside/sub/small.bin", "s");
    fs::create_directory_symlink(t.path / "outside", t.path / "link");
    util::Json p = props(t.path / "link");
    EXPECT_EQ(p["is_dir"], true);
    EXPECT_EQ(p["name"], "link");
    EXPECT_EQ(p["item_count"], 1);  // the link itself, as inside a tree
    EXPECT_EQ(p["size"], static_cast<int64_t>((t.path / "outside").string().size()));
}

// A drive root is never walked (that would read the whole drive on the caller's thread): its size
// is the bytes in use on its volume.
TEST(Properties, DriveRootAnswersFromItsVolume) {
    auto used = [] {
        auto v = platform::volumeSpace(platform::NativePath::fromSystem("/")).valueOr({});
        return static_cast<int64_t>(v.total - v.free);
    };
    for (const char* root : {"C:", "C:\\", "c:/"}) {
        SCOPED_TRACE(root);
        int64_t before = used();
        util::Json p = util::parseJson(getProperties(root));
        int64_t after = used();
        EXPECT_EQ(p["is_dir"], true);
        EXPECT_EQ(p["name"], "\\");
        EXPECT_FALSE(p.contains("item_count"));
        // Other programs write meanwhile: the figure lies within what the volume held around the call.
        const int64_t slack = int64_t{256} << 20;
        EXPECT_GE(p["size"].get<int64_t>(), std::min(before, after) - slack);
        EXPECT_LE(p["size"].get<int64_t>(), std::max(before, after) + slack);
    }
}

TEST(PathParts, ParentAndName) {
    const struct {
        const char* path;
        const char* parent;
        const char* name;
    } cases[] = {
        {"C:\\a\\b.txt", "C:\\a", "b.txt"}, {"C:\\a", "C:\\", "a"},   {"C:\\", "C:\\", "\\"},
        {"C:\\a\\b\\", "C:\\a", "b"},        {"D:/x/y", "D:\\x", "y"}, {"\\tmp\\f", "\\tmp", "f"},
        // A share's root is the top of a network path, as a drive's root is.
        {"\\\\srv\\share\\a\\b", "\\\\srv\\share\\a", "b"}, {"\\\\srv\\share\\a", "\\\\srv\\share", "a"},
        {"\\\\srv\\share", "\\\\srv\\share", "\\"},       {"\\\\srv\\share\\", "\\\\srv\\share", "\\"},
        {"//srv/share/x", "\\\\srv\\share", "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parentFolder(c.path), c.parent) << c.path;
        EXPECT_EQ(lastElement(c.path), c.name) << c.path;
    }
}
