#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/paths.h"
#include "settings/config.h"
#include "settings/quick_access.h"
#include "support/recorder.h"
#include "support/temp_dir.h"
#include "host/wire_values.h"
#include "util/json_read.h"

namespace {
const char* kFile = ".oskelifile_explorer_config.json";

std::string defaultsFor(const TempHome& h) {
    std::string dl = platform::toWindows(h.native()) + "\\Downloads";
    std::string esc;
    for (char c : dl) esc += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return "{\n    \"theme\": \"oskeli\",\n    \"language\": \"en\",\n    \"download_drive\": \"" + esc +
           "\",\n    \"sort_field\": \"date\",\n    \"sort_direction\": \"desc\",\n    \"preview_enabled\": false,\n"
           "    \"hide_extensions\": false,\n    \"limit_name\": false,\n    \"default_explorer\": false,\n"
           "    \"oskeli_migrated\": true,\n    \"view_mode\": \"icons\",\n    \"show_hidden\": false,\n"
           "    \"quick_access\": null\n}";
}
}  // namespace

TEST(Config, NoFileGivesDefaultsAndWritesNothing) {
    TempHome h;
    Settings s;
    loadConfig(s);
    EXPECT_EQ(s.cfg.Theme, "oskeli");
    EXPECT_FALSE(s.cfg.QuickAccess.has_value());
    EXPECT_EQ(s.cfg.DownloadDrive, platform::toWindows(h.native()) + "\\Downloads");
    EXPECT_FALSE(h.exists(kFile));
    EXPECT_EQ(configPath(), platform::toWindows(h.native()) + "\\" + kFile);
}

TEST(Config, ExactFileBytes) {
    TempHome h;
    Settings s;
    loadConfig(s);
    setPreviewEnabled(s, false);
    EXPECT_EQ(h.read(kFile), defaultsFor(h));
    struct stat st {};
    ASSERT_EQ(::stat(h.native(kFile).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(Config, DownloadLimitsReadWithinBoundsAndOldFilesKeepDefaults) {
    struct Case {
        const char* file;
        int64_t limit, active;
    } cases[] = {
        {R"({"oskeli_migrated":true})", 0, 3},
        {R"({"oskeli_migrated":true,"download_speed_limit":524288,"max_active_downloads":5})", 524288, 5},
        {R"({"oskeli_migrated":true,"download_speed_limit":-4,"max_active_downloads":0})", 0, 1},
        {R"({"oskeli_migrated":true,"download_speed_limit":"fast","max_active_downloads":99})", 0, 16},
        {R"({"oskeli_migrated":true,"download_speed_limit":1.5,"max_active_downloads":true})", 0, 3},
    };
    for (const auto& c : cases) {
        TempHome h;
        h.write(kFile, c.file);
        Settings s;
        loadConfig(s);
        EXPECT_EQ(s.cfg.DownloadSpeedLimit, c.limit) << c.file;
        EXPECT_EQ(s.cfg.MaxActiveDownloads, c.active) << c.file;
    }
    TempHome h;
    Settings s;
    loadConfig(s);
    setDownloadSpeedLimit(s, -1);
    setMaxActiveDownloads(s, 40);
    EXPECT_EQ(s.cfg.DownloadSpeedLimit, 0);
    EXPECT_EQ(s.cfg.MaxActiveDownloads, 16);
    setDownloadSpeedLimit(s, 2097152);
    Settings again;
    loadConfig(again);
    EXPECT_EQ(again.cfg.DownloadSpeedLimit, 2097152);
    EXPECT_EQ(again.cfg.MaxActiveDownloads, 16);
}

TEST(Config, MigrationResetsThemeOnce) {
    TempHome h;
    h.write(kFile, R"({"theme":"dark","language":"fa","sort_field":"size"})");
    Settings s;
    loadConfig(s);
    EXPECT_EQ(s.cfg.Theme, "oskeli");
    EXPECT_TRUE(s.cfg.OskeliMigrated);
    EXPECT_EQ(s.cfg.Language, "fa");
    EXPECT_EQ(s.cfg.SortField, "size");
    std::string file = h.read(kFile);
    EXPECT_NE(file.find("\"theme\": \"oskeli\""), std::string::npos);
    EXPECT_NE(file.find("\"oskeli_migrated\": true"), std::string::npos);
}

TEST(Config, InvalidJsonBecomesDefaultsOnDisk) {
    TempHome h;
    h.write(kFile, "{not json");
    Settings s;
    loadConfig(s);
    EXPECT_EQ(h.read(kFile), defaultsFor(h));
}

TEST(Config, WrongTypesKeepDefaultsAndValuesAreNormalised) {
    TempHome h;
    h.write(kFile, R"({"oskeli_migrated":true,"theme":"forest","language":"de","preview_enabled":"yes",
        "sort_field":"","sort_direction":7,"view_mode":"list","quick_access":["C:\\a",3],"download_drive":"E:"})");
    Settings s;
    loadConfig(s);
    EXPECT_EQ(s.cfg.Theme, "forest");
    EXPECT_EQ(s.cfg.Language, "de");
    EXPECT_FALSE(s.cfg.PreviewEnabled);
    EXPECT_EQ(s.cfg.SortField, "date");
    EXPECT_EQ(s.cfg.SortDirection, "desc");
    EXPECT_EQ(s.cfg.ViewMode, "icons");
    EXPECT_FALSE(s.cfg.QuickAccess.has_value());
    EXPECT_EQ(s.cfg.DownloadDrive, "E:");  // two bytes, no backslash: kept
}

TEST(Config, DriveRootDownloadFolderIsRedirectedInMemoryOnly) {
    TempHome h;
    const std::string original = R"({"oskeli_migrated":true,"download_drive":"D:\\"})";
    h.write(kFile, original);
    Settings s;
    loadConfig(s);
    EXPECT_EQ(s.cfg.DownloadDrive, platform::toWindows(h.native()) + "\\Downloads");
    EXPECT_EQ(h.read(kFile), original);
}

TEST(Config, SettersValidateExactlyAndSignal) {
    TempHome h;
    Settings s;
    loadConfig(s);
    SignalRecorder rec;
    setTheme(s, rec.emitter, "Dark");
    setLanguage(s, rec.emitter, "de");
    setViewMode(s, rec.emitter, "list");
    EXPECT_TRUE(rec.names().empty());
    EXPECT_FALSE(h.exists(kFile));
    setTheme(s, rec.emitter, "dark");
    setViewMode(s, rec.emitter, "details");
    setLanguage(s, rec.emitter, "fa");
    setSort(s, "whatever", "sideways");
    setShowHidden(s, true);
    EXPECT_EQ(rec.names(), (std::vector<std::string>{"theme_changed", "view_mode_changed", "language_changed"}));
    EXPECT_EQ(rec.got[0].args[0], "dark");
    Settings again;
    loadConfig(again);
    EXPECT_EQ(again.cfg.Theme, "dark");
    EXPECT_EQ(again.cfg.SortField, "whatever");
    EXPECT_EQ(again.cfg.SortDirection, "sideways");
    EXPECT_TRUE(again.cfg.ShowHidden);
}

TEST(Config, GetConfigIsCompactAndCurrent) {
    TempHome h;
    Settings s;
    loadConfig(s);
    setPreviewEnabled(s, true);
    std::string j = getConfig(s);
    EXPECT_EQ(j.find('\n'), std::string::npos);
    EXPECT_EQ(j.rfind("{\"theme\":\"oskeli\",\"language\":\"en\",", 0), 0u);
    EXPECT_NE(j.find("\"preview_enabled\":true"), std::string::npos);
}

TEST(Config, KillDuringSaveLeavesAWholeFile) {
    TempHome h;
    Settings s;
    loadConfig(s);
    setTheme(s, {}, "dark");
    for (int round = 0; round < 20; ++round) {
        pid_t pid = fork();
        if (pid == 0) {
            Settings child;
            loadConfig(child);
            for (int i = 0;; ++i) setDownloadDrive(child, std::string(static_cast<size_t>(1000 + i % 5000), 'x'));
        }
        usleep(2000 + round * 500);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        util::Json j = util::parseJson(h.read(kFile));
        ASSERT_TRUE(j.is_object()) << "round " << round;
        EXPECT_EQ(j["theme"], "dark");
    }
}

TEST(Frequent, CountsFilesOnlyAndReportsTheMostOpened) {
    TempHome h;
    h.write("a.txt", "a");
    h.write("B.txt", "b");
    Settings s;
    loadConfig(s);
    loadFrequent(s);
    SignalRecorder rec;
    std::string a = platform::toWindows(h.native("a.txt"));
    std::string b = platform::toWindows(h.native("B.txt"));
    updateFrequent(s, rec.emitter, platform::toWindows(h.native()));     // a folder: nothing
    updateFrequent(s, rec.emitter, a + "missing");                        // missing: nothing
    EXPECT_TRUE(rec.names().empty());
    for (int i = 0; i < 3; ++i) updateFrequent(s, rec.emitter, a);
    updateFrequent(s, rec.emitter, b);
    ASSERT_EQ(rec.got.size(), 4u);
    EXPECT_EQ(rec.got.back().args, util::Json::array({"a.txt", a}));
    std::string expect = "{\n    " + util::jsonString(b) + ": 1,\n    " + util::jsonString(a) + ": 3\n}";
    EXPECT_EQ(h.read(".oskelifile_frequent.json"), expect);
    Settings again;
    loadFrequent(again);
    EXPECT_EQ(again.frequent[a], 3);
}

TEST(Frequent, FilesThatAreGoneAreForgottenAndTheNextOneIsShown) {
    TempHome h;
    h.write("kept.txt", "k");
    h.write("gone.txt", "g");
    Settings s;
    loadConfig(s);
    SignalRecorder rec;
    const std::string kept = platform::toWindows(h.native("kept.txt")), gone = platform::toWindows(h.native("gone.txt"));
    for (int i = 0; i < 3; ++i) updateFrequent(s, rec.emitter, gone);
    updateFrequent(s, rec.emitter, kept);
    std::filesystem::remove(h.entry("gone.txt"));
    rec.got.clear();
    emitFrequent(s, rec.emitter);
    ASSERT_EQ(rec.got.size(), 1u);
    EXPECT_EQ(rec.got[0].args, util::Json::array({"kept.txt", kept}));
    Settings again;
    loadFrequent(again);
    EXPECT_EQ(again.frequent, (std::map<std::string, int64_t>{{kept, 1}}));
    // The last one goes too: the banner is told that no file is left; after that nothing is sent.
    std::filesystem::remove(h.entry("kept.txt"));
    rec.got.clear();
    emitFrequent(s, rec.emitter);
    emitFrequent(s, rec.emitter);
    ASSERT_EQ(rec.got.size(), 1u);
    EXPECT_EQ(rec.got[0].args, util::Json::array({"", ""}));
}

TEST(Config, StartFolderBannerAndIconSizeKeepOldFilesAsTheyWere) {
    TempHome h;
    Settings s;
    loadConfig(s);
    EXPECT_EQ(s.cfg.OpenAtStart, "drive");
    EXPECT_TRUE(s.cfg.ShowFrequentFile);
    setLastFolder(s, "C:\\ignored");  // kept only while the program opens at the last folder
    EXPECT_FALSE(h.exists(kFile));
    setOpenAtStart(s, "elsewhere");
    EXPECT_FALSE(h.exists(kFile));
    setOpenAtStart(s, "last");
    setLastFolder(s, "C:\\Users\\me\\Work");
    setShowFrequentFile(s, false);
    setWholePageLanguage(s, true);
    setIconSize(s, "huge");
    setIconSize(s, "xl");
    Settings again;
    loadConfig(again);
    EXPECT_EQ(again.cfg.OpenAtStart, "last");
    EXPECT_EQ(again.cfg.LastFolder, "C:\\Users\\me\\Work");
    EXPECT_FALSE(again.cfg.ShowFrequentFile);
    EXPECT_TRUE(again.cfg.WholePageLanguage);
    EXPECT_EQ(again.cfg.IconSize, "xl");
    // Back to the defaults: the file holds the first thirteen fields only, as before.
    setOpenAtStart(s, "drive");
    setShowFrequentFile(s, true);
    setWholePageLanguage(s, false);
    setIconSize(s, "medium");
    EXPECT_EQ(h.read(kFile), defaultsFor(h));
    // Column widths: an object's JSON text is kept (other texts the host refuses: wire_values_test).
    setColumnWidths(s, R"({"date":200})");
    Settings widths;
    loadConfig(widths);
    EXPECT_EQ(widths.cfg.ColumnWidths, R"({"date":200})");
    // An unknown stored choice opens the first drive.
    h.write(kFile, R"({"oskeli_migrated":true,"open_at_start":"somewhere","show_frequent_file":"no","icon_size":"big"})");
    Settings odd;
    loadConfig(odd);
    EXPECT_EQ(odd.cfg.OpenAtStart, "drive");
    EXPECT_EQ(odd.cfg.IconSize, "medium");
    EXPECT_TRUE(odd.cfg.ShowFrequentFile);
}

// The page's tabs are kept as its JSON text of an object; text of anything else, or too large to
// be tabs, is never handed to the settings (the host's decoder refuses it).
TEST(Config, SessionKeepsThePagesTabsText) {
    TempHome h;
    Settings s;
    loadConfig(s);
    for (const std::string& bad :
         std::vector<std::string>{"[1]", "not json", "", "{" + std::string(kMaxSessionText, ' ') + "}"})
        EXPECT_FALSE(sessionOf(bad)) << bad.substr(0, 20);
    EXPECT_TRUE(sessionOf("{" + std::string(kMaxSessionText - 2, ' ') + "}"));
    const std::string tabs = R"({"tabs":[{"path":"C:\\Users"}],"active":0})";
    setSession(s, tabs);
    Settings again;
    loadConfig(again);
    EXPECT_EQ(again.cfg.Session, tabs);
    const auto cfg = util::parseJson(getConfig(again));
    EXPECT_EQ(cfg.value("session", ""), tabs);
}
