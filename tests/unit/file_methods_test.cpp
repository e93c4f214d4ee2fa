// The file methods as the page calls them: through the method table, on a browser-mode host.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/clipboard.h"
#include "platform/paths.h"
#include "support/call_method.h"
#include "support/recorder.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using util::Json;

namespace {

struct HostedApp {
    App app;
    SignalRecorder rec;
    HostedApp() {
        app.w = makeBrowserHost(0);
        app.signals = rec.emitter;
    }
    std::string call(std::string_view name, const Json& args) { return callMethod(app, name, args); }
};

}  // namespace

TEST(FileMethods, ClipboardTextRoundTrip) {
    HostedApp h;
    for (const char* text : {"plain", "Grüße – «ελληνικά» 文字 🙂", "C:\\Users\\me\\\"quoted\".txt", ""}) {
        EXPECT_EQ(h.call("set_clipboard_text", Json::array({text})), "null");
        EXPECT_EQ(Json::parse(h.call("get_clipboard_text", Json::array())), text);
    }
}

TEST(FileMethods, FileClipboardAndItsEmptyingAfterCut) {
    TempHome home;
    home.write("src/a.txt", "a");
    home.write("src/b.txt", "b");
    fs::create_directories(home.path / "dst");
    HostedApp h;
    const std::string a = platform::toWindows((home.path / "src/a.txt").string());
    const std::string b = platform::toWindows((home.path / "src/b.txt").string());
    const std::string dst = platform::toWindows((home.path / "dst").string());
    h.call("set_clipboard_text", Json::array({"text"}));
    h.call("set_clipboard", Json::array({Json::array({a, b})}));
    EXPECT_EQ(h.app.w->clipboardFiles(), (std::vector<platform::NativePath>{home.at("src/a.txt"), home.at("src/b.txt")}));
    EXPECT_EQ(Json::parse(h.call("get_clipboard_text", Json::array())), "");

    EXPECT_EQ(h.call("paste_files", Json::array({Json::array({a}).dump(), "copy", dst})), "1");
    EXPECT_EQ(h.app.w->clipboardFiles().size(), 2u);  // a copy leaves the clipboard alone
    EXPECT_EQ(h.call("paste_files", Json::array({Json::array({b}).dump(), "cut", dst})), "1");
    EXPECT_TRUE(h.app.w->clipboardFiles().empty());
    EXPECT_EQ(home.read("dst/b.txt"), "b");
}

// A cut reaches the system clipboard, where there is one, marked as a cut (a paste in Explorer
// moves the items); a copy afterwards is marked as a copy again.
TEST(FileMethods, ACutIsMarkedAsOneOnTheClipboard) {
    TempHome home;
    home.write("src/a.txt", "a");
    HostedApp h;
    const std::string a = platform::toWindows((home.path / "src/a.txt").string());
    for (const auto& [method, cut] : {std::pair{"cut_to_clipboard", true}, std::pair{"set_clipboard", false}}) {
        EXPECT_EQ(h.call(method, Json::array({Json::array({a})})), "null");
        EXPECT_EQ(h.app.w->clipboardFiles(), (std::vector<platform::NativePath>{home.at("src/a.txt")})) << method;
        if (!platform::hasSystemClipboard()) continue;
        auto onSystem = platform::readClipboardFiles();
        ASSERT_TRUE(onSystem) << method;
        EXPECT_EQ(onSystem->files, (std::vector<platform::NativePath>{home.at("src/a.txt")})) << method;
        EXPECT_EQ(onSystem->cut, cut) << method;
    }
}

TEST(FileMethods, PasteAsksAboutTakenNamesThenFollowsTheDecisions) {
    TempHome home;
    home.write("src/a.txt", "new");
    home.write("src/b.txt", "b");
    home.write("dst/a.txt", "old");
    HostedApp h;
    const std::string a = platform::toWindows((home.path / "src/a.txt").string());
    const std::string b = platform::toWindows((home.path / "src/b.txt").string());
    const std::string dst = platform::toWindows((home.path / "dst").string());
    const std::string sources = Json::array({a, b}).dump();
    h.call("set_clipboard", Json::array({Json::array({a, b})}));

    Json conflicts = Json::parse(Json::parse(h.call("paste_conflicts", Json::array({sources, dst}))).get<std::string>());
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0]["source"], a);
    EXPECT_EQ(conflicts[0]["name"], "a.txt");
    EXPECT_EQ(h.app.w->clipboardFiles().size(), 2u);  // asking changes nothing

    EXPECT_EQ(h.call("paste_files_resolved", Json::array({sources, "cut", dst, Json{{a, "keep_both"}}.dump()})), "2");
    EXPECT_EQ(home.read("dst/a.txt"), "old");
    EXPECT_EQ(home.read("dst/a (2).txt"), "new");
    EXPECT_EQ(home.read("dst/b.txt"), "b");
    EXPECT_TRUE(h.app.w->clipboardFiles().empty());
    EXPECT_THROW(h.call("paste_files_resolved", Json::array({sources, "copy", dst})), BindError);
    EXPECT_THROW(h.call("paste_conflicts", Json::array({sources})), BindError);
}

TEST(FileMethods, ChangesShowTheFolderBeforeTheAnswer) {
    TempHome home;
    HostedApp h;
    const std::string folder = platform::toWindows(home.native());
    EXPECT_EQ(h.call("create_folder_check", Json::array({folder, "new"})), "true");
    EXPECT_EQ(h.call("create_file_check", Json::array({folder, "new"})), "false");
    EXPECT_EQ(h.call("rename_file", Json::array({folder + "\\new", "renamed"})), "null");
    EXPECT_EQ(h.call("delete_files", Json::array({Json::array({folder + "\\renamed"}).dump(), true})), "1");
    EXPECT_EQ(h.rec.names(), std::vector<std::string>(3, "directory_listing"));
    EXPECT_FALSE(home.exists("renamed"));

    Json props = Json::parse(Json::parse(h.call("get_properties", Json::array({folder}))).get<std::string>());
    EXPECT_EQ(props["is_dir"], true);
    EXPECT_EQ(h.call("read_text_file", Json::array({folder + "\\missing"})), "\"\"");
    EXPECT_THROW(h.call("paste_files", Json::array({"[]", "copy"})), BindError);
    EXPECT_THROW(h.call("delete_files", Json::array({"[]", "yes"})), BindError);
}
