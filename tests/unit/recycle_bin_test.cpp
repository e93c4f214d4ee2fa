#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "fs/recycle_bin.h"
#include "host/wire_values.h"
#include "platform/paths.h"
#include "platform/trash.h"
#include "support/call_method.h"
#include "support/gio_sandbox.h"
#include "support/loop_volume.h"
#include "support/recorder.h"
#include "support/temp_dir.h"
#include "util/json_read.h"

namespace fs = std::filesystem;

namespace {

// The items of the Recycle Bin that were deleted from `folder` (other tests share the trash).
std::vector<util::Json> itemsFrom(const TempDir& folder) {
    const std::string prefix = platform::toWindows(folder.native()) + "\\";
    std::vector<util::Json> out;
    for (const auto& item : util::parseJson(listRecycleBin()))
        if (item["original_path"].get<std::string>().starts_with(prefix)) out.push_back(item);
    return out;
}

util::Json onlyItem(const TempDir& folder) {
    auto items = itemsFrom(folder);
    EXPECT_EQ(items.size(), 1u);
    return items.empty() ? util::Json::object() : items[0];
}

std::vector<std::string> idsOf(const util::Json& item) { return {item["id"].get<std::string>()}; }

// The native text of an item's page path.
std::string nativeOf(const std::string& page) { return platform::toNativePath(page).value_or(platform::NativePath()).text(); }

void trash(const TempDir& t, const std::string& rel) { ASSERT_TRUE(platform::moveToTrash(t.at(rel))); }

fs::path infoFileOf(const util::Json& item) {
    fs::path file(nativeOf(item["id"].get<std::string>()));
    return file.parent_path().parent_path() / "info" / (file.filename().string() + ".trashinfo");
}

}  // namespace

TEST(RecycleBin, ListsNameOriginalPlaceDateAndSize) {
    TempDir t;
    t.write("docs/report.txt", "12345");
    t.write("docs/album/a.jpg", "abc");
    t.write("docs/album/sub/b.jpg", "defg");
    std::time_t before = std::time(nullptr);
    trash(t, "docs/report.txt");
    trash(t, "docs/album");
    std::time_t after = std::time(nullptr);

    auto items = itemsFrom(t);
    ASSERT_EQ(items.size(), 2u);
    std::map<std::string, util::Json> byName;
    for (auto& i : items) byName[i["name"].get<std::string>()] = i;
    const auto& file = byName["report.txt"];
    EXPECT_EQ(file["original_path"], platform::toWindows(t.native("docs/report.txt")));
    EXPECT_EQ(file["size"], 5);
    EXPECT_EQ(file["is_dir"], false);
    EXPECT_GE(file["deleted"].get<int64_t>(), before - 1);  // the info keeps whole seconds
    EXPECT_LE(file["deleted"].get<int64_t>(), after + 1);
    const auto& folder = byName["album"];
    EXPECT_EQ(folder["is_dir"], true);
    EXPECT_EQ(folder["size"], 7);  // everything inside
    EXPECT_TRUE(nativeOf(folder["id"].get<std::string>()).starts_with(gio_sandbox::homeTrash()));
}

TEST(RecycleBin, RestoresToTheOriginalPlace) {
    struct Case {
        const char* what;
        bool takeName;         // a new item has the name at the original place meanwhile
        bool removeFolder;     // the original folder is gone meanwhile
        const char* decision;  // for the taken name; nullptr: none given
        int64_t restored;
        const char* comesBackAs;  // nullptr: stays in the Recycle Bin
        const char* atOriginal;   // what the original name holds afterwards
    };
    const Case cases[] = {
        {"name free", false, false, nullptr, 1, "d/notes.txt", "original words"},
        {"folder gone: recreated", false, true, nullptr, 1, "d/notes.txt", "original words"},
        {"name taken, no decision: kept both", true, false, nullptr, 1, "d/notes (2).txt", "newer"},
        {"name taken, keep both", true, false, "keep_both", 1, "d/notes (2).txt", "newer"},
        {"name taken, skip", true, false, "skip", 0, nullptr, "newer"},
        {"name taken, replace: the newer one goes to the trash", true, false, "replace", 1, "d/notes.txt",
         "original words"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir t;
        t.write("d/notes.txt", "original words");
        trash(t, "d/notes.txt");
        if (c.takeName) t.write("d/notes.txt", "newer");
        if (c.removeFolder) fs::remove_all(t.path / "d");
        auto item = onlyItem(t);
        const fs::path info = infoFileOf(item);
        ASSERT_TRUE(fs::exists(info));

        util::Json conflicts = util::parseJson(restoreConflicts(idsOf(item)));
        ASSERT_EQ(conflicts.size(), c.takeName ? 1u : 0u);
        if (c.takeName) {
            EXPECT_EQ(conflicts[0]["source"], item["id"]);
            EXPECT_EQ(conflicts[0]["name"], "notes.txt");
            EXPECT_EQ(conflicts[0]["size"], 14);
            EXPECT_EQ(conflicts[0]["target_size"], 5);
        }
        util::Json decisions = util::Json::object();
        if (c.decision) decisions[item["id"].get<std::string>()] = c.decision;

        SignalRecorder rec;
        EXPECT_EQ(
            restoreFromRecycleBin(idsOf(item), restoreDecisionsOf(util::dumpJson(decisions)).value(), rec.emitter),
            c.restored);
        EXPECT_EQ(t.read("d/notes.txt"), c.atOriginal);
        if (c.comesBackAs) {
            EXPECT_EQ(t.read(c.comesBackAs), "original words");
            EXPECT_FALSE(fs::exists(info));
            EXPECT_FALSE(fs::exists(nativeOf(item["id"].get<std::string>())));
        } else {
            EXPECT_TRUE(fs::exists(info));
        }
        auto left = itemsFrom(t);  // what is in the Recycle Bin from here now
        if (c.decision && std::string(c.decision) == "replace") {
            ASSERT_EQ(left.size(), 1u);  // the newer item, given way
            EXPECT_EQ(left[0]["size"], 5);
        } else {
            EXPECT_EQ(left.size(), c.comesBackAs ? 0u : 1u);
        }
        EXPECT_TRUE(rec.names().empty());
        for (const auto& l : left) deleteFromRecycleBin(idsOf(l));
    }
}

TEST(RecycleBin, RestoresAFolderWithItsContents) {
    TempDir t;
    t.write("f/inner/x.txt", "x");
    trash(t, "f");
    SignalRecorder rec;
    EXPECT_EQ(restoreFromRecycleBin(idsOf(onlyItem(t)), {}, rec.emitter), 1);
    EXPECT_EQ(t.read("f/inner/x.txt"), "x");
}

TEST(RecycleBin, DeletesForGood) {
    TempDir t;
    t.write("gone.txt", "g");
    t.write("tree/a/b.txt", "b");
    trash(t, "gone.txt");
    trash(t, "tree");
    auto items = itemsFrom(t);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(deleteFromRecycleBin({items[0]["id"].get<std::string>(), items[1]["id"].get<std::string>()}), 2);
    for (const auto& i : items) {
        EXPECT_FALSE(fs::exists(nativeOf(i["id"].get<std::string>())));
        EXPECT_FALSE(fs::exists(infoFileOf(i)));
    }
    EXPECT_TRUE(itemsFrom(t).empty());
    EXPECT_FALSE(t.exists("gone.txt"));
}

TEST(RecycleBin, IdsThatNameNoTrashItemTouchNothing) {
    TempDir t;
    t.write("keep.txt", "k");
    t.write("files/keep2.txt", "k");
    t.write("victim.txt", "v");
    trash(t, "victim.txt");
    const std::string realId = onlyItem(t)["id"].get<std::string>();
    const std::string trashWin = platform::toWindows(gio_sandbox::homeTrash());
    const std::vector<std::string> bad = {
        platform::toWindows(t.native("keep.txt")),            // an ordinary file
        platform::toWindows(t.native("files/keep2.txt")),     // a "files" folder outside any trash
        trashWin + "\\files",                                 // the trash's own folder
        trashWin + "\\files\\..\\info",                       // climbing out
        trashWin + "\\files\\missing.txt",                    // no such item
        "relative\\files\\victim.txt",
    };
    SignalRecorder rec;
    for (const auto& id : bad) {
        SCOPED_TRACE(id);
        EXPECT_EQ(deleteFromRecycleBin({id}), 0);
        EXPECT_EQ(restoreFromRecycleBin({id}, {}, rec.emitter), 0);
        EXPECT_EQ(restoreConflicts({id}), "[]");
        if (auto native = platform::toNativePath(id)) {
            EXPECT_EQ(platform::findTrashItem(*native).error(), std::errc::invalid_argument);
            EXPECT_EQ(platform::deleteTrashItem(*native).error(), std::errc::invalid_argument);
            EXPECT_EQ(platform::restoreTrashItem(*native, t.at("restored")).error(), std::errc::invalid_argument);
        }
    }
    EXPECT_EQ(deleteFromRecycleBin({}), 0);
    EXPECT_EQ(restoreFromRecycleBin({}, {}, rec.emitter), 0);
    // Id lists as the page sends them (JSON text) that do not decode, the real id among them.
    App app;
    app.signals = rec.emitter;
    for (const std::string& json : std::vector<std::string>{"", "not json", "{}", "[1]", util::Json::array({realId, 1}).dump()}) {
        EXPECT_EQ(callMethod(app, "delete_from_recycle_bin", util::Json::array({json})), "0") << json;
        EXPECT_EQ(callMethod(app, "restore_from_recycle_bin", util::Json::array({json, "{}"})), "0") << json;
    }
    // Decisions that are no object touch nothing either.
    for (const char* decisions : {"", "[]", "\"keep_both\"", "not json"})
        EXPECT_EQ(callMethod(app, "restore_from_recycle_bin",
                             util::Json::array({util::Json::array({realId}).dump(), decisions})),
                  "0")
            << decisions;
    EXPECT_TRUE(rec.names().empty());
    EXPECT_EQ(t.read("keep.txt"), "k");
    EXPECT_EQ(t.read("files/keep2.txt"), "k");
    EXPECT_TRUE(fs::is_directory(fs::path(gio_sandbox::homeTrash()) / "files"));
    EXPECT_TRUE(fs::is_directory(fs::path(gio_sandbox::homeTrash()) / "info"));
    EXPECT_EQ(onlyItem(t)["id"], realId);  // still in the trash
}

TEST(RecycleBin, TheWatchedHomeTrashAnnouncesItemsComingAndGoing) {
    TempDir t;
    t.write("first.txt", "1");
    t.write("second.txt", "2");
    trash(t, "first.txt");  // the home trash exists from here on
    SignalRecorder rec;
    LiveFolder live;
    ASSERT_TRUE(watchRecycleBin(live, rec.emitter));
    auto announced = [&](size_t n) {
        for (int i = 0; i < 2000 && rec.names().size() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::lock_guard lk(rec.mu);
        return rec.got.size() >= n && rec.got.back().name == "folder_changed" &&
               rec.got.back().args == util::Json::array({kRecycleBinFolder});
    };
    trash(t, "second.txt");
    EXPECT_TRUE(announced(1));
    const size_t before = rec.names().size();
    auto items = itemsFrom(t);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(deleteFromRecycleBin(idsOf(items[0])), 1);
    EXPECT_TRUE(announced(before + 1));
}

// A volume's trash is written by anyone who writes the volume: its entries may name places off
// the volume, which are listed with an unknown location and never restored there.
TEST(RecycleBin, AVolumesTrashRestoresOnlyOntoThatVolume) {
    LoopVolume vol;
    if (!vol.ok) GTEST_SKIP() << "cannot mount a second volume here";
    TempDir outside;
    fs::create_directory_symlink(outside.path, vol.mountPoint / "escape");
    const fs::path trash = vol.mountPoint / (".Trash-" + std::to_string(::getuid()));
    fs::create_directories(trash / "files");
    fs::create_directories(trash / "info");
    const std::string out = "../" + outside.path.filename().string();  // from the volume's folder
    struct Case {
        const char* name;
        std::string path;      // the entry's "Path"
        std::string original;  // what the listing gives ("" for an unknown location)
        bool restored;
    };
    const Case cases[] = {
        {"climb.txt", out + "/climb.txt", "", false},
        {"root.txt", "../../root.txt", "", false},
        {"absolute.txt", outside.native("absolute.txt"), "", false},
        {"inner.txt", "sub/../" + out + "/inner.txt", "", false},
        {"encoded.txt", "%2e%2e/" + outside.path.filename().string() + "/encoded.txt", "", false},
        {"through-link.txt", "escape/through-link.txt", platform::toWindows(platform::NativePath::fromSystem((vol.mountPoint / "escape/through-link.txt").string())), false},
        {"good.txt", "good/dir/good.txt", platform::toWindows(platform::NativePath::fromSystem((vol.mountPoint / "good/dir/good.txt").string())), true},
    };
    for (const auto& c : cases) {
        std::ofstream(trash / "files" / c.name) << "planted";
        std::ofstream(trash / "info" / (std::string(c.name) + ".trashinfo"))
            << "[Trash Info]\nPath=" << c.path << "\nDeletionDate=2026-12-30T10:20:30\n";
    }
    const std::string trashWin = platform::toWindows(platform::NativePath::fromSystem(trash.string()));
    std::map<std::string, util::Json> listed;
    for (auto& item : util::parseJson(listRecycleBin()))
        if (item["id"].get<std::string>().starts_with(trashWin + "\\")) listed[item["name"].get<std::string>()] = item;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(listed.count(c.name));
        const util::Json& item = listed[c.name];
        EXPECT_EQ(item["original_path"], c.original);
        SignalRecorder rec;
        EXPECT_EQ(restoreConflicts(idsOf(item)), "[]");
        EXPECT_EQ(restoreFromRecycleBin(idsOf(item), {}, rec.emitter), c.restored ? 1 : 0);
        EXPECT_EQ(fs::exists(trash / "files" / c.name), !c.restored);
        EXPECT_EQ(fs::exists(trash / "info" / (std::string(c.name) + ".trashinfo")), !c.restored);
        if (c.restored) {
            EXPECT_TRUE(rec.names().empty());
            std::ifstream in(vol.mountPoint / "good/dir/good.txt");
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "planted");
        } else {
            std::lock_guard lk(rec.mu);
            ASSERT_EQ(rec.got.size(), 1u);
            EXPECT_EQ(rec.got[0].name, "error_toast");
            const std::string why = c.original.empty() ? ": the place it was deleted from is unknown"
                                                       : ": its place is not on the drive it was deleted from";
            EXPECT_EQ(rec.got[0].args, util::Json::array({std::string("Could not restore ") + c.name + why}));
        }
    }
    EXPECT_TRUE(fs::is_empty(outside.path));
    EXPECT_FALSE(fs::exists("/root.txt"));
}
