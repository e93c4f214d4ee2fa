// What a paste leaves when its process ends in the middle: its own copies are removed at the next
// start, the user's items it had set aside get their names back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "fs/paste.h"
#include "fs/paste_staging.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "support/temp_dir.h"
#include "util/emit.h"
#include "util/json_read.h"
#include "util/notices.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// A record file as a process of that id writes it: the folders it stages in.
void writeRecord(const TempDir& profile, int64_t pid, const std::vector<std::string>& folders) {
    std::string json = "[";
    for (const auto& f : folders) json += (json.size() > 1 ? ",\"" : "\"") + f + "\"";
    profile.write(".oskelifile_staging_" + std::to_string(pid) + ".json", json + "]");
}

TEST(PasteStaging, NamesTellCopiesFromTheUsersItems) {
    TempDir d;
    const std::string pid = std::to_string(platform::processId());
    EXPECT_EQ(stagingName(d.at()).name(), ".oskeli-paste-" + pid + "-0");
    EXPECT_EQ(keptName(d.at(), "report.txt").name(), ".oskeli-kept-" + pid + "-0-report.txt");
    d.write(".oskeli-kept-" + pid + "-0-report.txt", "x");
    EXPECT_EQ(keptName(d.at(), "report.txt").name(), ".oskeli-kept-" + pid + "-1-report.txt");
    // A name too long to carry along is left out; the item still gets a kept name.
    EXPECT_EQ(keptName(d.at(), std::string(250, 'n')).name(), ".oskeli-kept-" + pid + "-0");
}

TEST(PasteStaging, ALeftOverPasteIsCleanedUpAndTheUsersItemsComeBack) {
    TempDir profile, dest, busy;
    const int64_t dead = 7000001, alive = 7000002;
    const std::string d = std::to_string(dead), a = std::to_string(alive);
    // What a paste of the dead process left: two copies of its own, and three items of the user's
    // that it had set aside (one whose name is taken again meanwhile, one without a name).
    dest.write(".oskeli-paste-" + d + "-0/inner/copy.bin", "copy");
    dest.write(".oskeli-paste-" + d + "-1", "copy");
    dest.write(".oskeli-kept-" + d + "-0-report.txt", "the user's old report");
    dest.write("report.txt", "the new report");
    dest.write(".oskeli-kept-" + d + "-1-photos/p.jpg", "jpg");
    dest.write(".oskeli-kept-" + d + "-2", "unnamed");
    // An extraction it was in the middle of, holding a link an archive made: the link goes, what
    // it points to stays.
    dest.write(".oskeli-extract-" + d + "-0/Work/a.txt", "extracted");
    busy.write("theirs/keep.txt", "not the archive's");
    std::filesystem::create_symlink(busy.path / "theirs", dest.path / (".oskeli-extract-" + d + "-0/Work/link"));
    // Not the dead process's: another process's staging, and names of no paste.
    dest.write(".oskeli-paste-" + a + "-0", "a running paste's");
    dest.write(".oskeli-paste-" + d + "-x", "not a staging name");
    busy.write(".oskeli-paste-" + a + "-0", "a running paste's");
    writeRecord(profile, dead, {dest.native()});
    writeRecord(profile, alive, {busy.native()});

    auto running = [&](int64_t pid) { return pid == alive; };
    StagingRecovery r = recoverStaging(profile.at(), platform::processId(), running);

    EXPECT_EQ(namesIn(dest.path), (std::vector<std::string>{".oskeli-paste-" + d + "-x", ".oskeli-paste-" + a + "-0",
                                                             "Recovered item", "photos", "report (2).txt", "report.txt"}));
    EXPECT_EQ(dest.read("report (2).txt"), "the user's old report");
    EXPECT_EQ(dest.read("report.txt"), "the new report");
    EXPECT_EQ(dest.read("photos/p.jpg"), "jpg");
    EXPECT_EQ(dest.read("Recovered item"), "unnamed");
    EXPECT_EQ(r.removed.size(), 3u);
    EXPECT_EQ(busy.read("theirs/keep.txt"), "not the archive's");
    ASSERT_EQ(r.restored.size(), 3u);
    const std::string notice = util::restoredItemsNotice(r.restored, util::Language::English);
    EXPECT_NE(notice.find(platform::toWindows(dest.native("report (2).txt"))), std::string::npos);
    EXPECT_EQ(util::restoredItemsNotice({}, util::Language::English), "");
    // The dead process's record is gone; the running one's and its folder are untouched.
    EXPECT_EQ(namesIn(profile.path), (std::vector<std::string>{".oskelifile_staging_" + a + ".json"}));
    EXPECT_EQ(namesIn(busy.path), (std::vector<std::string>{".oskeli-paste-" + a + "-0", "theirs"}));

    // A record under this process's own id was left by an earlier process of that id.
    dest.write(".oskeli-paste-" + std::to_string(platform::processId()) + "-0", "copy");
    writeRecord(profile, platform::processId(), {dest.native()});
    recoverStaging(profile.at(), platform::processId(), [](int64_t) { return true; });
    EXPECT_FALSE(dest.exists(".oskeli-paste-" + std::to_string(platform::processId()) + "-0"));
}

TEST(PasteStaging, APasteRecordsItsFolderOnlyWhileItRuns) {
    TempDir profile, src, dest;
    setStagingRecordFolder(profile.at());
    const std::string record = ".oskelifile_staging_" + std::to_string(platform::processId()) + ".json";
    {
        StagingScope outer(dest.at());
        ASSERT_TRUE(profile.exists(record));
        EXPECT_EQ(util::parseJson(profile.read(record)), util::Json::array({dest.native()}));
        {
            StagingScope inner(platform::toWindows(dest.native()));  // the same folder, as a page names it
        }
        EXPECT_TRUE(profile.exists(record));
    }
    EXPECT_FALSE(profile.exists(record));

    // A replace that completes leaves neither staging items nor a record.
    src.write("a.txt", "new");
    dest.write("a.txt", "old");
    util::Emitter none;
    EXPECT_EQ(pasteFilesResolved({platform::toWindows(src.native("a.txt"))}, PasteOperation::Copy,
                                 platform::toWindows(dest.native()),
                                 {{platform::toWindows(src.native("a.txt")), PasteDecision::Replace}}, nullptr, none),
              1);
    EXPECT_EQ(namesIn(dest.path), (std::vector<std::string>{"a.txt"}));
    EXPECT_EQ(dest.read("a.txt"), "new");
    EXPECT_FALSE(profile.exists(record));
    setStagingRecordFolder(platform::NativePath());
}

}  // namespace
