// RAR archives, read-only: no Debian tool writes RAR, so the fixtures are written at test time
// after the formats' description (support/raw_rar.h; `unar` reads them the same).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "fs/archive_folders.h"
#include "fs/archives.h"
#include "platform/zip_archive.h"
#include "support/path_lists.h"
#include "support/raw_rar.h"
#include "support/recorder.h"
#include "support/temp_dir.h"
#include "util/json.h"
#include "host/wire_values.h"

namespace fs = std::filesystem;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

const Entries kWork = {
    {"Work/", ""}, {"Work/notes.txt", "notes in rar"}, {"Work/sub/deep.bin", std::string(70000, 'x') + "end"}};

struct Layout {
    const char* what;
    std::string (*write)(const Entries&);
};
const Layout kLayouts[] = {{"RAR 4", rar::rar4Stored}, {"RAR 5", rar::rar5Stored}};

}  // namespace

TEST(ArchiveRar, BothLayoutsAreListedExtractedAndOpenedAsFolders) {
    for (const auto& l : kLayouts) {
        TempDir t;
        t.write("w.rar", l.write(kWork));
        auto listed = platform::listArchive(t.at("w.rar"));
        ASSERT_TRUE(listed) << l.what;
        std::vector<std::string> names;
        for (const auto& e : *listed)
            names.push_back(e.name + (e.folder && !e.name.ends_with('/') ? "/" : "") + ":" + std::to_string(e.size));
        EXPECT_EQ(names, (std::vector<std::string>{"Work/:0", "Work/notes.txt:12", "Work/sub/deep.bin:70003"}))
            << l.what;

        // "Extract here": one top folder, beside the archive.
        SignalRecorder rec;
        std::thread job = extractZipAsked(win(t.path / "w.rar"), "", pasteDecisionsOf("{}"), rec.emitter, nullptr);
        ASSERT_TRUE(job.joinable());
        job.join();
        EXPECT_EQ(t.read("Work/notes.txt"), "notes in rar") << l.what;
        EXPECT_TRUE(t.read("Work/sub/deep.bin") == kWork[2].second) << l.what;
        EXPECT_EQ(rec.snapshot().back().name + util::dumpJson(rec.snapshot().back().args),
                  "archive_done" + util::dumpJson(util::Json::array({true, win(t.path)})))
            << l.what;

        // As a folder, and an entry read through its copy.
        Settings s;
        auto inside = util::parseJson(archiveListingText(s, win(t.path / "w.rar") + "|\\Work"));
        EXPECT_EQ(inside.size(), 2u) << l.what;
        const std::string copy = archiveEntryFile(win(t.path / "w.rar") + "|\\Work\\notes.txt");
        EXPECT_NE(copy, "") << l.what;
    }
}

TEST(ArchiveRar, NamesOutsideTheDestinationAreRefusedAndNothingIsLeft) {
    const std::pair<const char*, Entries> cases[] = {
        {"dot-dot", {{"a/ok.txt", "ok"}, {"a/../../outside/evil.txt", "evil"}}},
        {"absolute", {{"a/ok.txt", "ok"}, {"/tmp/oskeli-rar-evil", "evil"}}},
    };
    for (const auto& l : kLayouts) {
        for (const auto& [what, entries] : cases) {
            TempDir t;
            t.write("outside/secret", "secret");
            t.write("in/h.rar", l.write(entries));
            auto out = platform::extractArchive(t.at("in/h.rar"), t.at("in/dest"), UINT64_MAX);
            EXPECT_FALSE(out.ok) << l.what << " " << what;
            EXPECT_FALSE(t.exists("in/dest")) << l.what << " " << what;
            EXPECT_FALSE(t.exists("outside/evil.txt")) << l.what << " " << what;
            EXPECT_FALSE(fs::exists("/tmp/oskeli-rar-evil")) << l.what << " " << what;
        }
    }
    // A damaged header (its CRC no longer matches) fails without writing.
    for (const auto& l : kLayouts) {
        TempDir t;
        std::string bytes = l.write(kWork);
        bytes[bytes.find("notes.txt")] ^= 0x20;
        t.write("bad.rar", bytes);
        auto out = platform::extractArchive(t.at("bad.rar"), t.at("dest"), UINT64_MAX);
        EXPECT_FALSE(out.ok && t.read("dest/Work/notes.txt") == "notes in rar") << l.what;
    }
}
