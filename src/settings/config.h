#pragma once
// The persisted settings record, its file locations and its page-facing setters.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"
#include "util/emit.h"
#include "util/mutex.h"

struct Config {
    std::string Theme = "oskeli";
    std::string Language = "en";
    std::string DownloadDrive;  // defaultConfig(): home folder joined with "Downloads"
    std::string SortField = "date";
    std::string SortDirection = "desc";
    bool PreviewEnabled = false;
    bool HideExtensions = false;
    bool LimitName = false;
    bool DefaultExplorer = false;
    bool OskeliMigrated = true;
    std::string ViewMode = "icons";
    bool ShowHidden = false;
    std::optional<std::vector<std::string>> QuickAccess;  // null when absent
    // Written to the file only when they differ from these defaults, so that a file of the first
    // thirteen fields stays as it was.
    int64_t DownloadSpeedLimit = 0;  // all downloads together, bytes per second; 0: none
    int64_t MaxActiveDownloads = 3;  // downloads that run at once
    std::string OpenAtStart = "drive";  // "drive" (the first drive), "home" or "last" (LastFolder)
    std::string LastFolder;             // the folder shown last, kept while OpenAtStart is "last"
    bool ShowFrequentFile = true;       // the "Frequent File" banner
    bool WholePageLanguage = false;     // every text of the page in the language, not only the main ones
    std::string IconSize = "medium";    // the icon view: "small", "medium", "large" or "xl"
    std::string ColumnWidths;           // the details columns' widths as the page's JSON text, "" for its defaults
    bool OpenArchivesAsFolders = true;  // false: an archive opens with its default application
    std::vector<std::string> IndexExcluded;  // folders the name index leaves out (Windows paths)
    bool IndexOtherDrives = true;            // whether the drives are indexed beside the home folder
    std::string Session;                     // the page's open tabs as its JSON text, "" for none
    // The proxy downloads go through: "none", "system" or "manual" (an "http" or "socks5" proxy
    // at ProxyHost:ProxyPort, with ProxyUser's password in the system's secret store, never here).
    std::string ProxyMode = "system";
    std::string ProxyType = "http";
    std::string ProxyHost;
    int64_t ProxyPort = 0;
    std::string ProxyUser;
};

// Settings-owned part of the application record: the settings, and the open counts of files.
struct Settings {
    util::Mutex cfgMu;
    Config cfg GUARDED_BY(cfgMu);
    util::Mutex freqMu;
    std::map<std::string, int64_t> frequent GUARDED_BY(freqMu);
};

// Windows-form paths (see platform/paths.h).
std::string homeDir();
std::string configPath();
std::string historyPath();
std::string frequentPath();
// The unfinished download jobs, kept for the next start.
std::string downloadJobsPath();
// The name index, in the profile's cache folder.
std::string nameIndexPath();

// The content of one of these files (Windows-form path). Nothing when it is missing, is not a
// regular file (a pipe or a device never holds up start-up) or is larger than any such file
// could honestly grow (64 MiB); the caller then keeps its defaults.
std::optional<std::string> readStateFile(const std::string& path);
// Replaces one of these files whole (platform::writeFileAtomic); a path without a native form is
// left alone (invalid_argument). Files that hold download addresses are written `ownerOnly`.
platform::Status writeStateFile(const std::string& path, std::string_view bytes, bool flush = true,
                               platform::FileAccess access = platform::FileAccess::everyone);
// Why a settings file may stay unsaved: the settings stay in memory and every save writes the
// whole file again, so the next change saves this one too.
inline constexpr const char* kKeptUntilNextSave = "the next save writes the whole file again";
// Removes the temporary files that interrupted saves of the state files left in the home folder
// (see platform::removeStaleTempFiles); called once at start, before they are read.
void removeStaleSaves();

Config defaultConfig();
void loadConfig(Settings& s);
void saveConfig(Settings& s);
std::string encodeConfigFile(const Config& c);  // the exact bytes of the settings file
std::string getConfig(Settings& s);              // compact JSON text

void setTheme(Settings& s, const util::Emitter& e, const std::string& id);
void setLanguage(Settings& s, const util::Emitter& e, const std::string& code);
void setViewMode(Settings& s, const util::Emitter& e, const std::string& mode);
void setSort(Settings& s, const std::string& field, const std::string& direction);
void setPreviewEnabled(Settings& s, bool on);
void setHideExtensions(Settings& s, bool on);
void setLimitName(Settings& s, bool on);
void setShowHidden(Settings& s, bool on);
// The name index's scope: folders left out (Windows paths; blank ones dropped) and other drives.
void setIndexOptions(Settings& s, const std::vector<std::string>& excluded, bool otherDrives);
void setDownloadDrive(Settings& s, const std::string& path);
// Negative limits are saved as none; the number running is kept within [1, 16].
void setDownloadSpeedLimit(Settings& s, int64_t bytesPerSecond);
void setMaxActiveDownloads(Settings& s, int64_t n);
// False (nothing changed) for an unknown mode or type, a port outside 0–65535, or a host or
// user with spaces or control characters.
bool setDownloadProxy(Settings& s, const std::string& mode, const std::string& type, const std::string& host,
                      int64_t port, const std::string& user);
// "drive", "home" or "last"; any other value is ignored.
void setOpenAtStart(Settings& s, const std::string& choice);
// Kept only while the program opens at the last folder: other choices never write the file for it.
void setLastFolder(Settings& s, const std::string& path);
void setShowFrequentFile(Settings& s, bool on);
void setWholePageLanguage(Settings& s, bool on);
void setOpenArchivesAsFolders(Settings& s, bool on);
// The page's tabs as its JSON text of an object (the host checks it: sessionOf).
void setSession(Settings& s, const std::string& session);
// "small", "medium", "large" or "xl"; any other value is ignored.
void setIconSize(Settings& s, const std::string& size);
// JSON text of an object of column names and widths in px, kept as it is (the host has decoded it).
void setColumnWidths(Settings& s, const std::string& widths);
