// Drive roots and the home folder are never deleted or renamed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "fs/protected_paths.h"
#include "platform/paths.h"
#include "support/call_method.h"
#include "support/recorder.h"
#include "support/temp_dir.h"
#include "support/tree_snapshot.h"

namespace fs = std::filesystem;
using util::Json;

namespace {

// The home folder in several spellings that all clean to the same folder.
std::vector<std::string> homeSpellings(const TempHome& home) {
    const std::string w = platform::toWindows(home.native());
    std::string lower = w;
    lower[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[0])));
    std::string slashes = w;
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    return {w, w + "\\", lower, slashes, home.native(), w + "\\.\\sub\\..", w.substr(2)};
}

struct HostedApp {
    App app;
    SignalRecorder rec;
    HostedApp() { app.signals = rec.emitter; }
    std::string call(std::string_view name, const Json& args) { return callMethod(app, name, args); }
    std::vector<std::string> toasts() {
        std::vector<std::string> out;
        for (auto& s : rec.got)
            if (s.name == "error_toast") out.push_back(s.args.at(0).get<std::string>());
        return out;
    }
};

}  // namespace

TEST(ProtectedFolders, DriveRootsInAnySpellingAndTheHomeFolder) {
    TempHome home;
    for (const char* root : {"C:\\", "C:", "c:\\", "C:/", "C:\\\\", "C:\\.", "C:\\a\\..", "C:\\..\\..", "\\", "/", "E:", "E:\\",
                             "z:/", "\\\\server\\share", "//server/share/", "\\\\server\\share\\a\\.."})
        EXPECT_TRUE(isProtectedFolder(root)) << root;
    // A volume's mount folder reached through C: is that volume's root.
    for (const auto& d : platform::drives()) {
        std::string viaC = "C:" + d.nativeRoot.text();
        std::replace(viaC.begin(), viaC.end(), '/', '\\');
        EXPECT_TRUE(isProtectedFolder(viaC)) << viaC;
    }
    for (const auto& h : homeSpellings(home)) EXPECT_TRUE(isProtectedFolder(h)) << h;
    const std::string w = platform::toWindows(home.native());
    for (const std::string& p : {w + "\\Documents", w + "\\a\\..\\b", platform::toWindows(home.path.parent_path().string()),
                                 std::string("C:\\tmp"), std::string("\\tmp"), std::string("C:a"), std::string("."),
                                 std::string(""), std::string("\\\\server\\share\\folder"), std::string("\\\\server")})
        EXPECT_FALSE(isProtectedFolder(p)) << p;
}

TEST(ProtectedFolders, HomeFolderIsNeitherDeletedNorRenamed) {
    TempHome home;
    home.write("keep.txt", "k");
    home.write("Documents/a.txt", "a");
    home.write("other.txt", "o");
    const auto before = snapshotTree(home.path);
    for (const auto& h : homeSpellings(home)) {
        SCOPED_TRACE(h);
        for (bool permanent : {true, false}) {
            HostedApp app;
            EXPECT_EQ(app.call("delete_files", Json::array({Json::array({h}).dump(), permanent})), "0");
            EXPECT_TRUE(fs::is_directory(home.path));
            EXPECT_EQ(snapshotTree(home.path), before);
            ASSERT_EQ(app.toasts().size(), 1u);
            EXPECT_EQ(app.toasts()[0], "Cannot delete " + h + " \u2014 drives and the home folder are protected");
        }
        HostedApp app;
        EXPECT_EQ(app.call("rename_file", Json::array({h, "moved"})), "null");
        EXPECT_EQ(snapshotTree(home.path), before);
        EXPECT_FALSE(fs::exists(home.path.parent_path() / "moved"));
        EXPECT_EQ(app.toasts(), std::vector<std::string>{"Cannot rename " + h + " \u2014 drives and the home folder are protected"});
    }
}

// Other items of the same request are deleted and counted; the refused one is not.
TEST(ProtectedFolders, OtherItemsOfTheRequestAreStillDeleted) {
    TempHome home;
    home.write("a.txt", "a");
    home.write("b.txt", "b");
    const std::string w = platform::toWindows(home.native());
    HostedApp app;
    EXPECT_EQ(app.call("delete_files", Json::array({Json::array({w + "\\a.txt", w, w + "\\b.txt"}).dump(), true})), "2");
    EXPECT_FALSE(home.exists("a.txt"));
    EXPECT_FALSE(home.exists("b.txt"));
    EXPECT_TRUE(fs::is_directory(home.path));
    EXPECT_EQ(app.toasts().size(), 1u);
}

// Drive roots: renaming is attempted for real (nothing can move a root); deletion only for roots
// of drives this machine does not have, so that a fault here can never empty a real volume.
TEST(ProtectedFolders, DriveRootsAreRefusedWithAToast) {
    for (const char* root : {"C:\\", "C:", "c:/", "\\", "C:\\tmp\\.."}) {
        HostedApp app;
        EXPECT_EQ(app.call("rename_file", Json::array({root, "x"})), "null");
        EXPECT_EQ(app.toasts(), std::vector<std::string>{std::string("Cannot rename ") + root +
                                                          " \u2014 drives and the home folder are protected"});
    }
    const char unknown = static_cast<char>('C' + platform::drives().size());
    for (const std::string& root : {std::string(1, unknown) + ":", std::string(1, unknown) + ":\\"}) {
        for (bool permanent : {true, false}) {
            HostedApp app;
            EXPECT_EQ(app.call("delete_files", Json::array({Json::array({root}).dump(), permanent})), "0");
            EXPECT_EQ(app.toasts(), std::vector<std::string>{"Cannot delete " + root + " \u2014 drives and the home folder are protected"});
        }
    }
}

// A cut of the home folder is refused by both paste methods; a copy of it stays allowed.
TEST(ProtectedFolders, HomeFolderIsNeverMovedAway) {
    TempHome home;
    home.write("keep.txt", "k");
    TempDir dest;
    const std::string w = platform::toWindows(home.native());
    const std::string d = platform::toWindows(dest.path.string());
    const auto before = snapshotTree(home.path);
    const std::string sources = Json::array({w}).dump();
    for (const Json& args : {Json::array({sources, "cut", d}), Json::array({sources, "cut", d, "{}"})}) {
        HostedApp app;
        EXPECT_EQ(app.call(args.size() == 3 ? "paste_files" : "paste_files_resolved", args), "0");
        EXPECT_EQ(snapshotTree(home.path), before);
        EXPECT_TRUE(fs::is_empty(dest.path));
        EXPECT_EQ(app.toasts(), std::vector<std::string>{"Cannot move " + w + " \u2014 drives and the home folder are protected"});
    }
    HostedApp app;
    EXPECT_EQ(app.call("paste_files", Json::array({sources, "copy", d})), "1");
    EXPECT_EQ(snapshotTree(home.path), before);
    EXPECT_TRUE(fs::exists(dest.path / home.path.filename() / "keep.txt"));
}
