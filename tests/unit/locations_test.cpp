#include <sys/statvfs.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "fs/locations.h"
#include "platform/paths.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

// A temporary profile folder that is also HOME, with an optional user-dirs.dirs.
struct Home : TempHome {
    ScopedEnv home{"HOME", path.c_str()};
    ScopedEnv xdg{"XDG_CONFIG_HOME", nullptr};
    std::string win(const std::string& rel = "") const {
        std::string w = platform::toWindows(native());
        return rel.empty() ? w : w + "\\" + rel;
    }
    void mkdir(const std::string& rel) const { std::filesystem::create_directories(path / rel); }
    void userDirs(const std::string& text) const { write(".config/user-dirs.dirs", text); }
};

}  // namespace

TEST(Locations, DrivesAreMappedRootsInLetterOrder) {
    std::vector<std::string> got = getDrives();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), "C:\\");
    std::vector<std::string> want;
    for (const auto& d : platform::drives())
        if (std::filesystem::exists(d.nativeRoot.text())) want.push_back(std::string(1, d.letter) + ":\\");
    EXPECT_EQ(got, want);
    for (size_t i = 1; i < got.size(); ++i) EXPECT_LT(got[i - 1], got[i]);
}

TEST(Locations, SpecialFoldersPreferTheHomeFolderOwn) {
    Home h;
    h.mkdir("Documents");
    h.mkdir("Elsewhere/Docs");
    h.mkdir("Elsewhere/Down");
    h.mkdir("Pics");
    h.userDirs("# written by xdg-user-dirs-update\n"
               "XDG_DOCUMENTS_DIR=\"$HOME/Elsewhere/Docs\"\n"
               "XDG_DOWNLOAD_DIR=\"$HOME/Elsewhere/Down\"\n"
               "  XDG_PICTURES_DIR=\"$HOME/Pics\"\n"
               "XDG_MUSIC_DIR=\"/srv/My \\\"Music\\\"\"\n"
               "XDG_VIDEOS_DIRX=\"$HOME/nope\"\n");
    struct Case {
        const char* key;
        std::string want;
    } cases[] = {
        {"documents", h.win("Documents")},       // own folder wins over the shell's
        {"pictures", h.win("Pics")},             // no own folder: the shell's
        {"music", "C:\\srv\\My \"Music\""},      // absolute shell location, escapes undone
        {"videos", h.win()},                     // neither: the home folder
        {"desktop", h.win()},
        {"downloads", h.win("Downloads")},       // always under home, the shell not asked
        {"Desktop", h.win()},                    // keys are exact
        {"trash", h.win()},
        {"", h.win()},
    };
    for (const auto& c : cases) EXPECT_EQ(getSpecialFolder(c.key), c.want) << c.key;

    h.mkdir("Downloads");
    h.mkdir("Desktop");
    EXPECT_EQ(getSpecialFolder("downloads"), h.win("Downloads"));
    EXPECT_EQ(getSpecialFolder("desktop"), h.win("Desktop"));
    h.write("Videos", "a file, not a folder");
    EXPECT_EQ(getSpecialFolder("videos"), h.win());
}

TEST(Locations, ShellFoldersFollowXdgConfigHomeAndChangesWithoutCaching) {
    Home h;
    h.mkdir("cfg");
    ScopedEnv xdg("XDG_CONFIG_HOME", h.native("cfg").c_str());
    EXPECT_EQ(shGetFolderPath(16), "");
    h.write("cfg/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    EXPECT_EQ(shGetFolderPath(16), h.win("Schreibtisch"));
    h.write("cfg/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_MUSIC_DIR=\"relative\"\n");
    EXPECT_EQ(shGetFolderPath(16), h.win("Bureau"));
    EXPECT_EQ(shGetFolderPath(13), "");   // not absolute: ignored
    EXPECT_EQ(shGetFolderPath(0), "");    // no such shell folder
    EXPECT_EQ(getSpecialFolder("desktop"), h.win("Bureau"));
}

TEST(Locations, NormalizedPathsTakeTheDriveForm) {
    const std::pair<const char*, const char*> cases[] = {
        {"/tmp", "C:\\tmp"},          {"/tmp/", "C:\\tmp"},           {"/", "C:\\"},
        {"\\tmp", "C:\\tmp"},         {"c:/tmp/./a/../b", "C:\\tmp\\b"}, {"C:\\tmp\\", "C:\\tmp"},
        {"C:", "C:\\"},              {"C:\\", "C:\\"},              {"/srv//x", "C:\\srv\\x"},
        {"", ""},                     {"tmp", ""},                    {"..", ""},
        {"\\\\server\\share", ""}, {"C:tmp", ""},
    };
    for (const auto& [typed, want] : cases) EXPECT_EQ(normalizePath(typed), want) << typed;
}

TEST(Locations, PathKindTellsFoldersFilesAndNothing) {
    TempDir t;
    auto win = [&](const std::string& rel) { return platform::toWindows(t.native(rel)); };
    t.write("dir/a.txt", "a");
    std::filesystem::create_directory_symlink(t.entry("dir"), t.entry("to-dir"));
    std::filesystem::create_symlink(t.entry("gone"), t.entry("dangling"));
    const std::pair<std::string, const char*> cases[] = {
        {win("dir"), "folder"},   {win("dir/a.txt"), "file"}, {win("to-dir"), "folder"},
        {win("dir/nope"), ""},    {win("dangling"), ""},      {"C:\\", "folder"},
        {"relative\\dir", ""},     {"", ""},
    };
    for (const auto& [path, want] : cases) EXPECT_EQ(pathKind(path), want) << path;
}

TEST(Locations, VolumeRoots) {
    struct Case {
        const char *path, *root;
    } cases[] = {
        {"C:", "C:\\"}, {"C:\\Users\\x\\file.txt", "C:\\"}, {"C:x", "C:\\"}, {"d:/a", "d:\\"},
        {"\\tmp", "C:\\"}, {"/srv", "C:\\"}, {"relative\\x", ""}, {"", ""},
        {"\\\\server\\share\\x", "\\\\server\\share\\"}, {"//server/share", "\\\\server\\share\\"},
        {"\\\\server", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(volumeRoot(c.path), c.root) << c.path;
}

TEST(Locations, VolumeFiguresMatchStatvfsOfTheMappedRoot) {
    struct statvfs v;
    ASSERT_EQ(statvfs("/", &v), 0);
    const uint64_t total = uint64_t(v.f_blocks) * v.f_frsize, free = uint64_t(v.f_bfree) * v.f_frsize;
    for (const char* p : {"C:", "C:\\Users\\x\\file.txt", "c:\\", "\\tmp"}) {
        driveInfo d = getDriveInfo(p);
        EXPECT_EQ(d.Total, total) << p;
        // Other processes write to the disk meanwhile: free space agrees to within 256 MiB.
        EXPECT_NEAR(double(d.Free), double(free), 256.0 * 1024 * 1024) << p;
        EXPECT_GE(d.Total, d.Free);
    }
    char unmapped = 'C' + static_cast<char>(platform::drives().size());
    for (std::string p : {std::string("relative\\x"), std::string("\\\\server\\share"), std::string(1, unmapped) + ":\\", std::string("")}) {
        driveInfo d = getDriveInfo(p);
        EXPECT_EQ(d.Total, 0u) << p;
        EXPECT_EQ(d.Free, 0u) << p;
    }
    EXPECT_EQ(encodeDriveInfo({123, 45}), R"({"total":123,"free":45})");
    EXPECT_EQ(encodeDriveInfo({}), R"({"total":0,"free":0})");
}
