// The download methods as the page calls them, through the method table.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

#include "downloads/history.h"
#include "platform/paths.h"
#include "support/call_method.h"
#include "support/recorder.h"
#include "support/temp_dir.h"

using util::Json;

TEST(DownloadMethods, ListDeleteAndHistoryThroughTheTable) {
    TempHome home;
    SignalRecorder rec;  // outlives the table: a download run records into it until it ends
    App app;
    app.w = makeBrowserHost(0);
    app.signals = rec.emitter;
    home.write("a.bin", "a");
    home.write("b.bin", "b");
    const std::string a = platform::toWindows(home.native("a.bin"));
    const std::string b = platform::toWindows(home.native("b.bin"));
    app.dl.history = {{"00000001", "a.bin", a, "2025-01-01 00:00:00"}, {"00000002", "b.bin", b, "2025-01-01 00:00:01"}};

    EXPECT_EQ(callMethod(app, "get_downloads", Json::array()), "null");
    ASSERT_EQ(rec.names(), std::vector<std::string>{"downloads_list_updated"});
    EXPECT_EQ(Json::parse(rec.got[0].args[0].get<std::string>()).size(), 2u);

    // Deleting through the file operations forgets the download too.
    EXPECT_EQ(callMethod(app, "delete_files", Json::array({Json::array({a}).dump(), true})), "1");
    ASSERT_EQ(app.dl.history.size(), 1u);
    EXPECT_EQ(app.dl.history[0].Path, b);

    std::string list = Json::parse(callMethod(app, "delete_file", Json::array({b}))).get<std::string>();
    EXPECT_EQ(list, "[]");
    EXPECT_FALSE(home.exists("b.bin"));
    EXPECT_EQ(home.read(".oskelifile_downloads.json"), "null");

    // A new download beside an existing file of the same name gets the next free name, which the
    // dialog can ask for first and the start answers.
    home.write("dl/c.bin", "mine");
    const std::string folder = platform::toWindows(home.native("dl"));
    const std::string url = "http://127.0.0.1:9/c.bin";
    EXPECT_EQ(callMethod(app, "get_free_download_name", Json::array({folder, "c.bin", url})), "\"c (1).bin\"");
    EXPECT_EQ(callMethod(app, "start_external_download_fast", Json::array({url, "c.bin", folder})), "\"c (1).bin\"");
    EXPECT_EQ(home.read("dl/c.bin"), "mine");

    // One row by its id: to the trash; or off the list with its file kept.
    home.write("d.bin", "d");
    home.write("e.bin", "e");
    {
        std::lock_guard lk(app.dl.dlMu);  // the run of c (1).bin may still be going
        app.dl.history = {{"00000004", "d.bin", platform::toWindows(home.native("d.bin")), "2025-01-01 00:00:00"},
                          {"00000005", "e.bin", platform::toWindows(home.native("e.bin")), "2025-01-01 00:00:00"}};
    }
    EXPECT_EQ(callMethod(app, "delete_download", Json::array({"00000004"})), "\"recycled\"");
    EXPECT_FALSE(home.exists("d.bin"));
    EXPECT_EQ(callMethod(app, "remove_download", Json::array({"00000005"})), "true");
    EXPECT_EQ(callMethod(app, "remove_download", Json::array({"00000005"})), "false");
    EXPECT_TRUE(home.exists("e.bin"));

    EXPECT_THROW(callMethod(app, "start_external_download_fast", Json::array({"u", "n"})), BindError);
    EXPECT_THROW(callMethod(app, "delete_download", Json::array({1})), BindError);
    EXPECT_THROW(callMethod(app, "cancel_download", Json::array({1})), BindError);

    // The run of c (1).bin (nothing answers on port 9) ends before the test's folders go.
    std::unique_lock lk(app.dl.dlMu);
    EXPECT_TRUE(app.dl.runEnded.wait_for(lk, std::chrono::seconds(60), [&] { return app.dl.runs == 0; }));
}
