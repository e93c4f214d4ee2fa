// Words the page sends for a paste's operation, its conflict answers and an archive's format:
// decoded by the host before any service sees them. A word that names nothing is answered as a
// refused request, with nothing touched, emptied or sent.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/wire_values.h"
#include "support/call_method.h"
#include "support/path_lists.h"
#include "support/recorder.h"
#include "support/temp_dir.h"
#include "support/tree_snapshot.h"

namespace fs = std::filesystem;
using util::Json;

TEST(WireValues, WordsThatNameNothingGetTheMethodsRefusedAnswer) {
    TempHome home;
    home.write("src/a.txt", "new");
    home.write("dst/a.txt", "old");
    const std::string a = win(home.path / "src/a.txt");
    const std::string sources = Json::array({a}).dump();
    const std::string dst = win(home.path / "dst");
    const std::string replaceA = Json{{a, "replace"}}.dump();

    struct Case {
        const char* method;
        Json args;
        const char* answer;
    };
    std::vector<Case> cases;
    for (const char* op : {"move", "", "Copy"}) {
        cases.push_back({"paste_files", Json::array({sources, op, dst}), "0"});
        cases.push_back({"paste_files_resolved", Json::array({sources, op, dst, replaceA}), "0"});
        cases.push_back({"start_paste_job", Json::array({sources, op, dst, replaceA}), "\"\""});
    }
    for (const char* decisions : {"not json", "[]", "", "{\"x\":\"overwrite\"}", "{\"x\":1}"})
        for (const char* op : {"copy", "cut"}) {
            // One answer of another kind spoils the whole object, a good one for `a` beside it too.
            Json spoiled = Json::parse(replaceA);
            if (std::string(decisions).front() == '{') spoiled.update(Json::parse(decisions));
            const std::string sent = std::string(decisions).front() == '{' ? spoiled.dump() : decisions;
            cases.push_back({"paste_files_resolved", Json::array({sources, op, dst, sent}), "0"});
            cases.push_back({"start_paste_job", Json::array({sources, op, dst, sent}), "\"\""});
        }

    App app;
    app.w = makeBrowserHost(0);
    SignalRecorder rec;
    app.signals = rec.emitter;
    const auto before = snapshotTree(home.path);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.args.dump());
        app.w->setClipboardFiles({home.at("src/a.txt")}, true);
        rec.got.clear();
        EXPECT_EQ(callMethod(app, c.method, c.args), c.answer);
        EXPECT_TRUE(rec.got.empty());
        EXPECT_EQ(app.w->clipboardFiles(), std::vector<platform::NativePath>{home.at("src/a.txt")});
        EXPECT_EQ(snapshotTree(home.path), before);
    }
    // The same request with words that do name something pastes.
    EXPECT_EQ(callMethod(app, "paste_files_resolved", Json::array({sources, "copy", dst, replaceA})), "1");
    EXPECT_EQ(home.read("dst/a.txt"), "new");
}

TEST(WireValues, AWordThatIsNoTextRejectsTheCall) {
    App app;
    const std::string none = Json::array().dump();
    for (const Json& word : {Json(1), Json(true), Json::object(), Json::array({"copy"})}) {
        SCOPED_TRACE(word.dump());
        EXPECT_THROW(callMethod(app, "paste_files", Json::array({none, word, "C:\\"})), BindError);
        EXPECT_THROW(callMethod(app, "paste_files_resolved", Json::array({none, "copy", "C:\\", word})), BindError);
        EXPECT_THROW(callMethod(app, "restore_from_recycle_bin", Json::array({none, word})), BindError);
        EXPECT_THROW(callMethod(app, "compress_to_archive", Json::array({none, "", word, "normal"})), BindError);
    }
}

// The paste prompt's answers are all or nothing; the restore prompt's take what they can, an
// unknown answer bringing the item back beside the one in its place as no answer does.
TEST(WireValues, ConflictAnswers) {
    using D = PasteDecision;
    struct Case {
        const char* json;
        std::optional<PasteDecisions> paste;
        std::optional<PasteDecisions> restore;
    };
    const Case cases[] = {
        {"{}", PasteDecisions{}, PasteDecisions{}},
        {R"({"a":"replace","b":"skip","c":"keep_both"})",
         PasteDecisions{{"a", D::Replace}, {"b", D::Skip}, {"c", D::KeepBoth}},
         PasteDecisions{{"a", D::Replace}, {"b", D::Skip}, {"c", D::KeepBoth}}},
        {R"({"a":"replace","b":"overwrite"})", std::nullopt, PasteDecisions{{"a", D::Replace}}},
        {R"({"a":"skip","b":1,"c":null})", std::nullopt, PasteDecisions{{"a", D::Skip}}},
        {R"({"a":"Skip"})", std::nullopt, PasteDecisions{}},
        {"[]", std::nullopt, std::nullopt},
        {"\"keep_both\"", std::nullopt, std::nullopt},
        {"not json", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(pasteDecisionsOf(c.json), c.paste);
        EXPECT_EQ(restoreDecisionsOf(c.json), c.restore);
    }
}

TEST(WireValues, OperationsAndArchiveWords) {
    EXPECT_EQ(pasteOperationOf("copy"), PasteOperation::Copy);
    EXPECT_EQ(pasteOperationOf("cut"), PasteOperation::Cut);
    for (const char* word : {"move", "", "Copy", "cut "}) EXPECT_EQ(pasteOperationOf(word), std::nullopt) << word;

    const std::pair<const char*, platform::PackFormat> formats[] = {{"zip", platform::PackFormat::Zip},
                                                                    {"7z", platform::PackFormat::SevenZip},
                                                                    {"tar.gz", platform::PackFormat::TarGz},
                                                                    {"tar.zst", platform::PackFormat::TarZst}};
    for (const auto& [name, format] : formats) EXPECT_EQ(packFormatOf(name), format) << name;
    for (const char* word : {"rar", "", "ZIP", ".zip"}) EXPECT_EQ(packFormatOf(word), std::nullopt) << word;

    const std::string wide = "{\"name\":\"" + std::string(989, '1') + "\"}";  // 1,000 bytes
    EXPECT_EQ(columnWidthsOf(R"({"date":200})"), R"({"date":200})");
    EXPECT_EQ(columnWidthsOf(wide), wide);
    for (const std::string& text : {std::string("[1,2]"), std::string("not json"), std::string(""), wide + "  "})
        EXPECT_EQ(columnWidthsOf(text), std::nullopt) << text;

    EXPECT_EQ(packLevelOf("fast"), platform::PackLevel::Fast);
    EXPECT_EQ(packLevelOf("best"), platform::PackLevel::Best);
    for (const char* word : {"normal", "", "Best", "fastest"})
        EXPECT_EQ(packLevelOf(word), platform::PackLevel::Normal) << word;
}
