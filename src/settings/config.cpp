#include "settings/config.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/env.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/atomic_file.h"
#include "util/json_read.h"
#include "util/unicode.h"

namespace {

constexpr std::array<std::string_view, 9> kThemes{"oskeli", "dark",  "light", "purple", "pink",
                                                  "black",  "claude", "ocean", "forest"};

constexpr std::array<std::string_view, 4> kIconSizes{"small", "medium", "large", "xl"};
constexpr std::array<std::string_view, 3> kProxyModes{"none", "system", "manual"};
constexpr std::array<std::string_view, 2> kProxyTypes{"http", "socks5"};

template <size_t N>
bool oneOf(const std::array<std::string_view, N>& list, const std::string& v) {
    for (auto s : list)
        if (s == v) return true;
    return false;
}

util::Json toJson(const Config& c) {
    util::Json j = util::Json::object();
    j["theme"] = c.Theme;
    j["language"] = c.Language;
    j["download_drive"] = c.DownloadDrive;
    j["sort_field"] = c.SortField;
    j["sort_direction"] = c.SortDirection;
    j["preview_enabled"] = c.PreviewEnabled;
    j["hide_extensions"] = c.HideExtensions;
    j["limit_name"] = c.LimitName;
    j["default_explorer"] = c.DefaultExplorer;
    j["oskeli_migrated"] = c.OskeliMigrated;
    j["view_mode"] = c.ViewMode;
    j["show_hidden"] = c.ShowHidden;
    if (c.QuickAccess) j["quick_access"] = *c.QuickAccess;
    else j["quick_access"] = nullptr;
    const Config defaults;
    if (c.DownloadSpeedLimit != defaults.DownloadSpeedLimit) j["download_speed_limit"] = c.DownloadSpeedLimit;
    if (c.MaxActiveDownloads != defaults.MaxActiveDownloads) j["max_active_downloads"] = c.MaxActiveDownloads;
    if (c.OpenAtStart != defaults.OpenAtStart) j["open_at_start"] = c.OpenAtStart;
    if (!c.LastFolder.empty()) j["last_folder"] = c.LastFolder;
    if (c.ShowFrequentFile != defaults.ShowFrequentFile) j["show_frequent_file"] = c.ShowFrequentFile;
    if (c.WholePageLanguage != defaults.WholePageLanguage) j["whole_page_language"] = c.WholePageLanguage;
    if (c.IconSize != defaults.IconSize) j["icon_size"] = c.IconSize;
    if (!c.ColumnWidths.empty()) j["column_widths"] = c.ColumnWidths;
    if (c.OpenArchivesAsFolders != defaults.OpenArchivesAsFolders)
        j["open_archives_as_folders"] = c.OpenArchivesAsFolders;
    if (!c.IndexExcluded.empty()) j["index_excluded"] = c.IndexExcluded;
    if (c.IndexOtherDrives != defaults.IndexOtherDrives) j["index_other_drives"] = c.IndexOtherDrives;
    if (!c.Session.empty()) j["session"] = c.Session;
    if (c.ProxyMode != defaults.ProxyMode) j["proxy_mode"] = c.ProxyMode;
    if (c.ProxyType != defaults.ProxyType) j["proxy_type"] = c.ProxyType;
    if (!c.ProxyHost.empty()) j["proxy_host"] = c.ProxyHost;
    if (c.ProxyPort != 0) j["proxy_port"] = c.ProxyPort;
    if (!c.ProxyUser.empty()) j["proxy_user"] = c.ProxyUser;
    return j;
}

void readText(const util::Json& j, const char* key, std::string& field) {
    auto it = j.find(key);
    if (it != j.end() && it->is_string()) field = it->get<std::string>();
}

void readBool(const util::Json& j, const char* key, bool& field) {
    auto it = j.find(key);
    if (it != j.end() && it->is_boolean()) field = it->get<bool>();
}

void readInt(const util::Json& j, const char* key, int64_t& field, int64_t lowest, int64_t highest) {
    auto it = j.find(key);
    if (it != j.end() && it->is_number_integer()) field = std::clamp(it->get<int64_t>(), lowest, highest);
}

constexpr int64_t kMostActive = 16;

void decodeOver(const util::Json& j, Config& c) {
    if (!j.is_object()) return;
    readText(j, "theme", c.Theme);
    readText(j, "language", c.Language);
    readText(j, "download_drive", c.DownloadDrive);
    readText(j, "sort_field", c.SortField);
    readText(j, "sort_direction", c.SortDirection);
    readBool(j, "preview_enabled", c.PreviewEnabled);
    readBool(j, "hide_extensions", c.HideExtensions);
    readBool(j, "limit_name", c.LimitName);
    readBool(j, "default_explorer", c.DefaultExplorer);
    readBool(j, "oskeli_migrated", c.OskeliMigrated);
    readText(j, "view_mode", c.ViewMode);
    readBool(j, "show_hidden", c.ShowHidden);
    readInt(j, "download_speed_limit", c.DownloadSpeedLimit, 0, INT64_MAX);
    readInt(j, "max_active_downloads", c.MaxActiveDownloads, 1, kMostActive);
    readText(j, "open_at_start", c.OpenAtStart);
    readText(j, "last_folder", c.LastFolder);
    readBool(j, "show_frequent_file", c.ShowFrequentFile);
    readBool(j, "whole_page_language", c.WholePageLanguage);
    readText(j, "icon_size", c.IconSize);
    readText(j, "column_widths", c.ColumnWidths);
    readBool(j, "open_archives_as_folders", c.OpenArchivesAsFolders);
    readBool(j, "index_other_drives", c.IndexOtherDrives);
    if (auto ex = j.find("index_excluded"); ex != j.end() && ex->is_array()) {
        std::vector<std::string> list;
        for (const auto& e : *ex)
            if (e.is_string()) list.push_back(e.get<std::string>());
        c.IndexExcluded = std::move(list);
    }
    readText(j, "session", c.Session);
    if (auto it = j.find("proxy_mode"); it != j.end() && it->is_string() && oneOf(kProxyModes, it->get<std::string>()))
        c.ProxyMode = it->get<std::string>();
    if (auto it = j.find("proxy_type"); it != j.end() && it->is_string() && oneOf(kProxyTypes, it->get<std::string>()))
        c.ProxyType = it->get<std::string>();
    readText(j, "proxy_host", c.ProxyHost);
    readInt(j, "proxy_port", c.ProxyPort, 0, 65535);
    readText(j, "proxy_user", c.ProxyUser);
    auto it = j.find("quick_access");
    if (it != j.end() && it->is_array()) {
        std::vector<std::string> list;
        for (const auto& e : *it) {
            if (!e.is_string()) return;  // wrongly typed: the field keeps its value
            list.push_back(e.get<std::string>());
        }
        c.QuickAccess = std::move(list);
    }
}

bool isDriveRoot(const std::string& s) {
    return (s.size() == 2 || s.size() == 3) && s.size() >= 2 && s.compare(s.size() - 2, 2, ":\\") == 0;
}

template <class F>
void changeAndSave(Settings& s, F change) {
    {
        util::MutexLock lk(s.cfgMu);
        change(s.cfg);
    }
    saveConfig(s);
}

}  // namespace

// OSKELI_PROFILE names another folder to keep the settings and lists in and to treat as the
// user's profile (a portable copy, a second profile, a test's own home where the system sets
// USERPROFILE itself).
std::string homeDir() {
    std::string h = platform::env("OSKELI_PROFILE");
    if (h.empty()) h = platform::env("USERPROFILE");
    if (h.empty()) h = platform::env("HOME");
    if (h.empty()) return "";
    return platform::isAbsoluteNative(h) ? platform::toWindows(h) : platform::cleanPath(h);
}

std::string configPath() { return platform::joinPath(homeDir(), ".oskelifile_explorer_config.json"); }
std::string historyPath() { return platform::joinPath(homeDir(), ".oskelifile_downloads.json"); }
std::string frequentPath() { return platform::joinPath(homeDir(), ".oskelifile_frequent.json"); }
std::string downloadJobsPath() { return platform::joinPath(homeDir(), ".oskelifile_download_jobs.json"); }
std::string nameIndexPath() { return platform::joinPath(homeDir(), ".oskelifile_cache\\name_index.bin"); }

std::optional<std::string> readStateFile(const std::string& path) {
    constexpr int64_t kMaxStateFileBytes = int64_t{64} << 20;
    auto native = platform::toNativePath(path);
    if (!native) return std::nullopt;
    auto bytes = platform::readWholeFile(*native, kMaxStateFileBytes);
    if (!bytes) return std::nullopt;
    return *std::move(bytes);
}

platform::Status writeStateFile(const std::string& path, std::string_view bytes, bool flush,
                                platform::FileAccess access) {
    auto native = platform::toNativePath(path);
    if (!native) return std::errc::invalid_argument;
    return platform::writeFileAtomic(*native, bytes, flush, access);
}

void removeStaleSaves() {
    for (const auto& path : {configPath(), historyPath(), frequentPath(), downloadJobsPath()})
        if (auto native = platform::toNativePath(path)) platform::removeStaleTempFiles(*native);
}

Config defaultConfig() {
    Config c;
    c.DownloadDrive = platform::joinPath(homeDir(), "Downloads");
    return c;
}

std::string encodeConfigFile(const Config& c) { return util::dumpJson(toJson(c), 4); }

void loadConfig(Settings& s) {
    Config c = defaultConfig();
    auto text = readStateFile(configPath());
    if (!text) {
        util::MutexLock lk(s.cfgMu);
        s.cfg = c;
        return;
    }
    c.OskeliMigrated = false;
    decodeOver(util::parseJson(*text), c);
    if (c.Theme.empty()) c.Theme = "oskeli";
    if (c.SortField.empty()) c.SortField = "date";
    if (c.SortDirection.empty()) c.SortDirection = "desc";
    if (isDriveRoot(c.DownloadDrive)) c.DownloadDrive = platform::joinPath(homeDir(), "Downloads");
    if (c.ViewMode != "details") c.ViewMode = "icons";
    if (c.OpenAtStart != "home" && c.OpenAtStart != "last") c.OpenAtStart = "drive";
    if (!oneOf(kIconSizes, c.IconSize)) c.IconSize = "medium";
    bool migrate = !c.OskeliMigrated;
    if (migrate) {
        c.Theme = "oskeli";
        c.OskeliMigrated = true;
    }
    {
        util::MutexLock lk(s.cfgMu);
        s.cfg = c;
    }
    if (migrate) saveConfig(s);
}

void saveConfig(Settings& s) {
    util::MutexLock lk(s.cfgMu);
    platform::ignoreFailure(writeStateFile(configPath(), encodeConfigFile(s.cfg)), kKeptUntilNextSave);
}

std::string getConfig(Settings& s) {
    util::MutexLock lk(s.cfgMu);
    return util::dumpJson(toJson(s.cfg));
}

void setTheme(Settings& s, const util::Emitter& e, const std::string& id) {
    if (!oneOf(kThemes, id)) return;
    changeAndSave(s, [&](Config& c) { c.Theme = id; });
    util::emit(e, util::Signal::ThemeChanged, id);
}

void setLanguage(Settings& s, const util::Emitter& e, const std::string& code) {
    if (code != "en" && code != "fa") return;
    changeAndSave(s, [&](Config& c) { c.Language = code; });
    util::emit(e, util::Signal::LanguageChanged, code);
}

void setViewMode(Settings& s, const util::Emitter& e, const std::string& mode) {
    if (mode != "icons" && mode != "details") return;
    changeAndSave(s, [&](Config& c) { c.ViewMode = mode; });
    util::emit(e, util::Signal::ViewModeChanged, mode);
}

void setSort(Settings& s, const std::string& field, const std::string& direction) {
    changeAndSave(s, [&](Config& c) {
        c.SortField = field;
        c.SortDirection = direction;
    });
}

void setPreviewEnabled(Settings& s, bool on) {
    changeAndSave(s, [&](Config& c) { c.PreviewEnabled = on; });
}
void setHideExtensions(Settings& s, bool on) {
    changeAndSave(s, [&](Config& c) { c.HideExtensions = on; });
}
void setLimitName(Settings& s, bool on) {
    changeAndSave(s, [&](Config& c) { c.LimitName = on; });
}
void setShowHidden(Settings& s, bool on) {
    changeAndSave(s, [&](Config& c) { c.ShowHidden = on; });
}
void setDownloadDrive(Settings& s, const std::string& path) {
    changeAndSave(s, [&](Config& c) { c.DownloadDrive = path; });
}
void setDownloadSpeedLimit(Settings& s, int64_t bytesPerSecond) {
    changeAndSave(s, [&](Config& c) { c.DownloadSpeedLimit = std::max<int64_t>(0, bytesPerSecond); });
}
bool setDownloadProxy(Settings& s, const std::string& mode, const std::string& type, const std::string& host,
                      int64_t port, const std::string& user) {
    auto plain = [](const std::string& t) {
        return t.size() <= 1024 &&
               std::none_of(t.begin(), t.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
    };
    if (!oneOf(kProxyModes, mode) || !oneOf(kProxyTypes, type) || port < 0 || port > 65535 || !plain(host) ||
        !plain(user))
        return false;
    changeAndSave(s, [&](Config& c) {
        c.ProxyMode = mode;
        c.ProxyType = type;
        c.ProxyHost = host;
        c.ProxyPort = port;
        c.ProxyUser = user;
    });
    return true;
}

void setMaxActiveDownloads(Settings& s, int64_t n) {
    changeAndSave(s, [&](Config& c) { c.MaxActiveDownloads = std::clamp<int64_t>(n, 1, kMostActive); });
}
void setOpenAtStart(Settings& s, const std::string& choice) {
    if (choice != "drive" && choice != "home" && choice != "last") return;
    changeAndSave(s, [&](Config& c) {
        c.OpenAtStart = choice;
        if (choice != "last") c.LastFolder.clear();
    });
}
void setLastFolder(Settings& s, const std::string& path) {
    {
        util::MutexLock lk(s.cfgMu);
        if (s.cfg.OpenAtStart != "last" || s.cfg.LastFolder == path) return;
    }
    changeAndSave(s, [&](Config& c) { c.LastFolder = path; });
}
void setShowFrequentFile(Settings& s, bool on) {
    changeAndSave(s, [&](Config& c) { c.ShowFrequentFile = on; });
}

void setWholePageLanguage(Settings& s, bool on) {
    changeAndSave(s, [&](Config& c) { c.WholePageLanguage = on; });
}

void setOpenArchivesAsFolders(Settings& s, bool on) {
    changeAndSave(s, [&](Config& c) { c.OpenArchivesAsFolders = on; });
}

void setColumnWidths(Settings& s, const std::string& widths) {
    changeAndSave(s, [&](Config& c) { c.ColumnWidths = widths; });
}
void setIndexOptions(Settings& s, const std::vector<std::string>& excluded, bool otherDrives) {
    std::vector<std::string> kept;
    for (const auto& e : excluded)
        if (!util::trimWhiteSpace(e).empty()) kept.push_back(e);
    changeAndSave(s, [&](Config& c) {
        c.IndexExcluded = kept;
        c.IndexOtherDrives = otherDrives;
    });
}

void setSession(Settings& s, const std::string& session) {
    changeAndSave(s, [&](Config& c) { c.Session = session; });
}

void setIconSize(Settings& s, const std::string& size) {
    if (!oneOf(kIconSizes, size)) return;
    changeAndSave(s, [&](Config& c) { c.IconSize = size; });
}
