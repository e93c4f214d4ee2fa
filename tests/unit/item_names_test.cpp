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
    // Device names: a file of such a name would open the device.
    "CON",     "nul.txt", "Com1 .log", "LPT\xC2\xB9",
};

}  // namespace

TEST(ItemNames, RefusedAndAccepted) {
    for (const auto& name : kBadNames) EXPECT_FALSE(isValidItemName(name)) << Json(name).dump();
    for (const char* name : {"a", "a.txt", ".hidden", "a b", " lead", "a..b", "report.final.docx", "Grüße 🙂.txt",
                             "a\x7F", "{[(#%&'+,;=@^`~)]}"})
        EXPECT_TRUE(isValidItemName(name)) << name;
}

// Windows keeps these names for devices, in any case, alone or before an extension, also with
// spaces before the extension; the same names are refused on every system the program runs on.
TEST(ItemNames, ReservedDeviceNames) {
    for (const char* name : {"CON", "con", "Con.txt", "PRN", "aux", "NUL", "nul.tar.gz", "AUX .log", "CON   .x",
                             "COM1", "com9.txt", "Com5", "LPT1", "lpt9.doc", "COM\xC2\xB9", "lpt\xC2\xB2.txt",
                             "LPT\xC2\xB3", "NUL.", "con .", "PRN..txt"})
        EXPECT_TRUE(isReservedDeviceName(name)) << name;
    for (const char* name : {"CONSOLE", "NULL", "con1", "COM", "LPT", "COM0", "LPT0", "COM10", "com1x.txt", "xCON",
                             "CON-x.txt", ".con", "a.CON", "my con.txt", " CON", "COM\xE2\x81\xB4", "COM\xC2\xB9\xC2\xB9",
                             "\xC3\x87ON", "AUX_1"})
        EXPECT_FALSE(isReservedDeviceName(name)) << name;
    EXPECT_FALSE(isValidItemName("Con.txt"));
    EXPECT_TRUE(isValidItemName("console.txt"));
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
