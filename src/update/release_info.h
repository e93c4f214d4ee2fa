#pragma once
// Reading what the update source answers: the publisher's app page with JSON-LD structured
// data, or a JSON document (a GitHub-style release record, or a plain manifest).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One JSON-LD object of the app page.
struct AppPage {
    std::string Type, Name, SoftwareVersion, DownloadURL, ReleaseNotes, URL;
};

// The first JSON-LD object of the page that names a software version (also inside "@graph" or
// a list), in the order of the script blocks.
std::optional<AppPage> parseAppPage(std::string_view body);

struct ReleaseAsset {
    std::string Name, URL;
};

// The installer among a release's files: the first executable whose name holds "setup", else
// the last executable; "" when there is none.
std::string chooseInstaller(const std::vector<ReleaseAsset>& assets);

struct ReleaseInfo {
    std::string latest, url, notes;
};

// The newest version, its installer address and notes; nothing when the answer names no version.
std::optional<ReleaseInfo> readReleaseInfo(std::string_view body);
