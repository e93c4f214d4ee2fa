// Path lists as the page sends them: the text of a JSON array of texts. A text that is no such
// list is not an error of the call: every method that takes one answers as it answers a refused
// request, and nothing is touched, emptied or listed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/call_method.h"
#include "support/path_lists.h"
#include "support/recorder.h"
#include "support/temp_dir.h"
#include "support/tree_snapshot.h"

namespace fs = std::filesystem;
using util::Json;

TEST(PathListArgs, TextsThatAreNoListGetTheMethodsRefusedAnswer) {
    TempHome home;
    home.write("src/a.txt", "alpha");
    fs::create_directories(home.path / "dst");
    const std::string a = win(home.path / "src/a.txt");
    const std::string dst = win(home.path / "dst");

    struct Case {
        const char* method;
        Json rest;            // the arguments after the list
        const char* answer;   // the method's answer, as JSON text
        std::vector<std::string> signals;
    };
    const std::vector<Case> cases = {
        {"paste_files", Json::array({"cut", dst}), "0", {}},
        {"paste_files", Json::array({"copy", dst}), "0", {}},
        {"paste_files_resolved", Json::array({"cut", dst, "{}"}), "0", {}},
        {"paste_files_resolved", Json::array({"copy", dst, "{}"}), "0", {}},
        {"paste_conflicts", Json::array({dst}), "\"[]\"", {}},
        {"start_paste_job", Json::array({"cut", dst, "{}"}), "\"\"", {}},
        {"start_delete_job", Json::array({true}), "\"\"", {}},
        {"start_delete_job", Json::array({false}), "\"\"", {}},
        {"delete_files", Json::array({true}), "0", {}},
        {"delete_files", Json::array({false}), "0", {}},
        {"compress_to_zip", Json::array({""}), "null", {"error_toast:Nothing to compress"}},
        {"compress_to_zip", Json::array({dst + "\\out.zip"}), "null", {"error_toast:Nothing to compress"}},
        {"restore_conflicts", Json::array(), "\"[]\"", {}},
        {"restore_from_recycle_bin", Json::array({"{}"}), "0", {}},
        {"delete_from_recycle_bin", Json::array(), "0", {}},
    };
    const std::vector<Json> notLists = {
        "",   "not json", "{}", "{\"a\":1}", "[1]", "[1, 2]", "\"C:\\\\x\"", "\"text\"",
        nullptr,  // decodes to ""
        Json::array({a, 1}).dump(),  // one real path does not make the list
        Json::array({a, nullptr}).dump(),
        Json::array({Json::array({a})}).dump(),
    };

    App app;
    app.w = makeBrowserHost(0);
    SignalRecorder rec;
    app.signals = rec.emitter;
    const auto before = snapshotTree(home.path);
    for (const auto& c : cases)
        for (const auto& list : notLists) {
            SCOPED_TRACE(std::string(c.method) + " " + list.dump());
            app.w->setClipboardFiles({home.at("src/a.txt")}, true);
            rec.got.clear();
            Json args = Json::array({list});
            for (const auto& r : c.rest) args.push_back(r);
            EXPECT_EQ(callMethod(app, c.method, args), c.answer);
            std::vector<std::string> seen;
            for (const auto& s : rec.got) seen.push_back(s.name + ":" + (s.args.empty() ? "" : s.args[0].get<std::string>()));
            EXPECT_EQ(seen, c.signals);
            EXPECT_EQ(app.w->clipboardFiles(), std::vector<platform::NativePath>{home.at("src/a.txt")});
            EXPECT_EQ(snapshotTree(home.path), before);
        }
}

TEST(PathListArgs, AListThatIsNoTextRejectsTheCall) {
    App app;
    for (const Json& list : {Json::array({"C:\\x"}), Json(1), Json(true), Json::object()})
        for (const char* method : {"paste_conflicts", "restore_conflicts", "delete_from_recycle_bin"}) {
            Json args = Json::array({list});
            if (std::string(method) == "paste_conflicts") args.push_back("C:\\");
            EXPECT_THROW(callMethod(app, method, args), BindError) << method << " " << list.dump();
        }
}
