// A folder's change stamp, as the page asks for it through the method table: equal while no
// entry of the folder came, went or was renamed; never equal across such a change.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "platform/paths.h"
#include "support/call_method.h"
#include "support/temp_dir.h"
#include "support/write_time.h"
#include "util/json_read.h"

namespace {

std::string stampOf(App& app, const std::string& folder) {
    return util::parseJson(callMethod(app, "folder_stamp", util::Json::array({folder}))).get<std::string>();
}

// Dated an hour back, as a folder left alone is: a stamp is given only for a folder not written
// in the last moments.
void age(const std::filesystem::path& p) {
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    ASSERT_FALSE(setWriteTime(p, now.count() - 3600));
}

}  // namespace

TEST(FolderStamp, MovesWithEveryChangeOfTheFolderOwnEntries) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
    };
    const Case cases[] = {
        {"a file created", [](const fs::path& d) { std::ofstream(d / "new.txt") << "x"; }},
        {"an entry renamed", [](const fs::path& d) { fs::rename(d / "a.txt", d / "b.txt"); }},
        {"an entry removed", [](const fs::path& d) { fs::remove(d / "a.txt"); }},
        {"the folder put in place of another",
         [](const fs::path& d) {
             fs::rename(d, d.string() + "-old");
             fs::create_directory(d);
             std::ofstream(d / "a.txt") << "x";
             fs::create_directory(d / "sub");
             age(d);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir t;
        t.write("top/a.txt", "x");
        t.write("top/sub/deep.txt", "x");
        const fs::path dir = t.path / "top";
        const std::string folder = platform::toWindows(t.native("top"));
        age(dir);
        App app;
        const std::string before = stampOf(app, folder);
        ASSERT_NE(before, "");
        EXPECT_EQ(stampOf(app, folder), before);
        // A change further down is not the folder's own.
        std::ofstream(dir / "sub" / "more.txt") << "x";
        EXPECT_EQ(stampOf(app, folder), before);
        c.change(dir);
        EXPECT_NE(stampOf(app, folder), before);
    }
}

TEST(FolderStamp, IsEmptyForWhatGivesNoTrustedStamp) {
    TempDir t;
    t.write("f.txt", "x");
    t.write("fresh/a.txt", "x");  // written just now: it may change again within the same clock tick
    App app;
    for (const std::string rel : {"f.txt", "missing", "fresh"}) {
        SCOPED_TRACE(rel);
        EXPECT_EQ(stampOf(app, platform::toWindows(t.native(rel))), "");
    }
    EXPECT_EQ(stampOf(app, "C:\\no\\such\\place"), "");
}
