// A relative path names nothing: every method that takes a path refuses it, whatever folder the
// process happens to run in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/paths.h"
#include "support/call_method.h"
#include "support/recorder.h"
#include "support/temp_dir.h"
#include "support/tree_snapshot.h"

namespace fs = std::filesystem;
using util::Json;

namespace {

// Runs the test inside a folder of its own, so that a relative path would name items there.
struct InsideFolder {
    TempHome home;
    fs::path saved = fs::current_path();
    InsideFolder() {
        home.write("oskeli-rel-work/oskeli-rel-a.txt", "a");
        home.write("oskeli-rel-work/oskeli-rel-sub/b.txt", "b");
        home.write("dest/keep.txt", "k");
        fs::current_path(home.path / "oskeli-rel-work");
    }
    ~InsideFolder() {
        std::error_code ec;
        fs::current_path(saved, ec);
    }
    std::string win(const std::string& rel) const { return platform::toWindows(home.native(rel)); }
};

// Should relative paths ever get through again, these act only below the test's own folder: no
// other name exists anywhere else (once the process's folder is gone, the trash resolves relative
// paths against "/"), and "." and "..", which would remove the folder the test stands in, come
// last.
const char* const kRelative[] = {
    "oskeli-rel-a.txt", "oskeli-rel-sub", "oskeli-rel-sub\\b.txt", "oskeli-rel-sub/b.txt", ".\\oskeli-rel-a.txt",
    "..\\oskeli-rel-work", "C:oskeli-rel-a.txt", "", ".", "..",
};

}  // namespace

TEST(RelativePaths, EveryPathMethodRefusesThem) {
    InsideFolder in;
    App app;
    SignalRecorder rec;
    app.signals = rec.emitter;
    const auto before = snapshotTree(in.home.path);
    const std::string dest = in.win("dest");
    for (const char* rel : kRelative) {
        SCOPED_TRACE(std::string("\"") + rel + "\"");
        // The trash goes first and deleting for good last: for "." and ".." these are what would
        // take away the folder the test stands in.
        EXPECT_EQ(callMethod(app, "delete_files", Json::array({Json::array({rel}).dump(), false})), "0");
        EXPECT_EQ(callMethod(app, "rename_file", Json::array({rel, "renamed"})), "null");
        for (const char* op : {"copy", "cut"}) {
            EXPECT_EQ(callMethod(app, "paste_files", Json::array({Json::array({rel}).dump(), op, dest})), "0");
            EXPECT_EQ(callMethod(app, "paste_files", Json::array({Json::array({in.win("oskeli-rel-work\\oskeli-rel-a.txt")}).dump(), op, rel})), "0");
        }
        EXPECT_EQ(callMethod(app, "create_folder_check", Json::array({rel, "made"})), "false");
        EXPECT_EQ(callMethod(app, "create_file_check", Json::array({rel, "made.txt"})), "false");
        EXPECT_EQ(Json::parse(callMethod(app, "read_text_file", Json::array({rel}))), "");
        Json props = Json::parse(Json::parse(callMethod(app, "get_properties", Json::array({rel}))).get<std::string>());
        EXPECT_EQ(props, Json({{"error", "not found"}}));
        rec.got.clear();
        callMethod(app, "list_directory", Json::array({rel}));
        ASSERT_EQ(rec.got.size(), 1u);
        EXPECT_EQ(rec.got[0].name, "directory_listing");
        EXPECT_EQ(rec.got[0].args.at(0), "[]");
        EXPECT_EQ(callMethod(app, "delete_files", Json::array({Json::array({rel}).dump(), true})), "0");
        EXPECT_EQ(snapshotTree(in.home.path), before);
    }
    // The same items by their full paths are there to be acted on.
    EXPECT_EQ(Json::parse(callMethod(app, "read_text_file", Json::array({in.win("oskeli-rel-work\\oskeli-rel-a.txt")}))), "a");
}
