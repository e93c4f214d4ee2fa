// Names typed by the user for rename, new folder and new file: one plain item name only.
#include <gtest/gtest.h>

#include <filesystem>

#include "fs/item_names.h"
#include "platform/paths.h"
#include "support/call_method.h"
#include "support/recorder.h"
#include "support/temp_dir.h"
#include "support/tree_snapshot.h"

namespace fs = std::filesystem;
using util::Json;

namespace {

// Names Windows refuses, or that would reach outside the folder they are made in.
const std::string kBadNames[] = {
    "",        ".",       "..",      "..\\x",   "a\\b",    "a/b",     "C:\\x",    "C:x",    "\\x",
    "/x",      "a:b",     "a*b",     "a?b",     "a\"b",    "a<b",     "a>b",      "a|b",    "a.",
    "a ",      "a. ",     "...",     "tab\tin", "line\n",  "bell\x07", "unit\x1F", std::string("nul\0x", 5),
};

}  // namespace

TEST(ItemNames, RefusedAndAccepted) {
    for (const auto& name : kBadNames) EXPECT_FALSE(isValidItemName(name)) << Json(name).dump();
    for (const char* name : {"a", "a.txt", ".hidden", "a b", " lead", "a..b", "report.final.docx", "Grüße 🙂.txt",
                             "a\x7F", "{[(#%&'+,;=@^`~)]}"})
        EXPECT_TRUE(isValidItemName(name)) << name;
}

// Each method refuses each bad name, touches nothing on disk and shows no listing.
TEST(ItemNames, TheThreeMethodsRefuseBadNames) {
    TempHome home;
    home.write("folder/item.txt", "keep");
    home.write("folder/sub/inner.txt", "inner");
    App app;
    SignalRecorder rec;
    app.signals = rec.emitter;
    const std::string folder = platform::toWindows(home.native("folder"));
    const auto before = snapshotTree(home.path);
    for (const auto& name : kBadNames) {
        SCOPED_TRACE(Json(name).dump());
        EXPECT_EQ(callMethod(app, "create_folder_check", Json::array({folder, name})), "false");
        EXPECT_EQ(callMethod(app, "create_file_check", Json::array({folder, name})), "false");
        EXPECT_EQ(callMethod(app, "rename_file", Json::array({folder + "\\item.txt", name})), "null");
        EXPECT_EQ(callMethod(app, "rename_file", Json::array({folder + "\\sub", name})), "null");
        EXPECT_EQ(snapshotTree(home.path), before);
    }
    EXPECT_TRUE(rec.names().empty());
    // The same folder takes good names.
    EXPECT_EQ(callMethod(app, "create_folder_check", Json::array({folder, "new folder"})), "true");
    EXPECT_EQ(callMethod(app, "create_file_check", Json::array({folder, "new.txt"})), "true");
    callMethod(app, "rename_file", Json::array({folder + "\\item.txt", "renamed.txt"}));
    EXPECT_EQ(home.read("folder/renamed.txt"), "keep");
}
