// The five listing and location methods as the page calls them: through the method table.
#include <gtest/gtest.h>

#include "platform/paths.h"
#include "support/call_method.h"
#include "support/recorder.h"
#include "support/temp_dir.h"
#include "util/json_read.h"

namespace {
constexpr auto call = callMethod;
}  // namespace

TEST(LocationMethods, AnswerThroughTheTable) {
    TempHome home;
    home.write("f.txt", "hello");
    std::filesystem::create_directory(home.path / "sub");
    const std::string folder = platform::toWindows(home.native());
    App app;
    SignalRecorder rec;
    app.signals = rec.emitter;

    EXPECT_EQ(call(app, "list_directory", util::Json::array({folder})), "null");
    EXPECT_EQ(call(app, "list_dl_directory", util::Json::array({folder})), "null");
    ASSERT_EQ(rec.names(), (std::vector<std::string>{"directory_listing", "dl_directory_listing"}));
    util::Json listing = util::parseJson(rec.got[0].args[0].get<std::string>());
    ASSERT_EQ(listing.size(), 2u);
    EXPECT_EQ(listing[0]["name"], "sub");
    EXPECT_EQ(listing[1]["size"], 5);
    EXPECT_EQ(util::parseJson(rec.got[1].args[0].get<std::string>()).size(), 1u);

    util::Json drives = util::parseJson(call(app, "get_drives", util::Json::array()));
    ASSERT_TRUE(drives.is_array());
    EXPECT_EQ(drives[0], "C:\\");

    EXPECT_EQ(call(app, "get_special_folder", util::Json::array({"downloads"})), util::jsonString(folder + "\\Downloads"));

    util::Json info = util::parseJson(call(app, "get_drive_info", util::Json::array({"C:\\"})));
    ASSERT_TRUE(info.is_object());
    EXPECT_GT(info["total"].get<uint64_t>(), 0u);
    EXPECT_EQ(call(app, "get_drive_info", util::Json::array({"rel"})), R"({"total":0,"free":0})");

    EXPECT_THROW(call(app, "list_directory", util::Json::array()), BindError);
    EXPECT_THROW(call(app, "get_drive_info", util::Json::array({42})), BindError);
}
