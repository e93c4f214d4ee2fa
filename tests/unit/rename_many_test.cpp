// Renaming several items together: all of them or none.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "fs/rename_many.h"
#include "platform/fs_path.h"
#include "platform/paths.h"
#include "support/recorder.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::string win(const fs::path& p) { return platform::toWindows(platform::utf8Of(p)); }

// The folder's names with their contents, sorted: "name=content" ("name/" for a folder).
std::vector<std::string> contents(const TempDir& t) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(t.path)) {
        const std::string name = platform::utf8Of(e.path().filename());
        out.push_back(e.is_directory() ? name + "/" : name + "=" + t.read(name));
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(RenameItems, AllOrNone) {
    struct Case {
        const char* what;
        std::vector<std::string> items, names;
        RenameOutcome outcome;
        std::string blamed;
        std::vector<std::string> after;
    };
    const std::vector<std::string> before{"a.txt=a", "b.txt=b", "c.md=c", "taken (2).md=t"};
    const Case cases[] = {
        {"numbered", {"b.txt", "a.txt"}, {"note (1).txt", "note (2).txt"}, RenameOutcome::Renamed, "",
         {"c.md=c", "note (1).txt=b", "note (2).txt=a", "taken (2).md=t"}},
        {"names pass between the items", {"a.txt", "b.txt"}, {"b.txt", "a.txt"}, RenameOutcome::Renamed, "",
         {"a.txt=b", "b.txt=a", "c.md=c", "taken (2).md=t"}},
        {"a name another item has", {"a.txt", "c.md"}, {"taken (1).md", "taken (2).md"}, RenameOutcome::Taken, "taken (2).md", before},
        {"two items given one name", {"a.txt", "b.txt"}, {"same.txt", "SAME.txt"}, RenameOutcome::Taken, "SAME.txt", before},
        {"a name a single rename refuses", {"a.txt", "b.txt"}, {"ok.txt", "bad|name.txt"}, RenameOutcome::Invalid, "bad|name.txt", before},
        {"an item that is gone", {"a.txt", "gone.txt"}, {"x (1).txt", "x (2).txt"}, RenameOutcome::Failed, "", before},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir t;
        for (const auto& f : before) t.write(f.substr(0, f.find('=')), f.substr(f.find('=') + 1));
        std::vector<std::string> paths;
        for (const auto& i : c.items) paths.push_back(win(t.entry(i)));
        std::vector<std::string> relisted;
        SignalRecorder rec;
        const ManyRenameOutcome got = renameItems(paths, c.names, rec.emitter, [&](const std::string& f) { relisted.push_back(f); });
        EXPECT_EQ(got.outcome, c.outcome);
        EXPECT_EQ(got.name, c.blamed);
        EXPECT_EQ(contents(t), c.after);
        EXPECT_EQ(relisted, c.outcome == RenameOutcome::Renamed ? std::vector<std::string>{win(t.path)} : std::vector<std::string>{});
    }
}

TEST(RenameItems, ProtectedFoldersAndMismatchedListsChangeNothing) {
    TempHome home;
    home.write("a.txt", "a");
    SignalRecorder rec;
    const auto none = [](const std::string&) {};
    EXPECT_EQ(renameItems({win(home.entry("a.txt")), win(home.path)}, {"x (1).txt", "x (2)"}, rec.emitter, none).outcome,
              RenameOutcome::Refused);
    ASSERT_EQ(rec.got.size(), 1u);
    EXPECT_EQ(rec.got[0].name, "error_toast");
    EXPECT_EQ(renameItems({win(home.entry("a.txt"))}, {}, rec.emitter, none).outcome, RenameOutcome::Failed);
    EXPECT_EQ(renameItems({}, {}, rec.emitter, none).outcome, RenameOutcome::Failed);
    EXPECT_TRUE(home.exists("a.txt"));
    EXPECT_EQ(manyRenameText({RenameOutcome::Taken, "n \"1\".txt"}), R"({"outcome":"taken","name":"n \"1\".txt"})");
}
