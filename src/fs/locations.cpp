#include "fs/locations.h"

#include <cctype>
#include <string_view>

#include "platform/attributes.h"
#include "platform/item_status.h"
#include "platform/paths.h"
#include "platform/user_folders.h"
#include "platform/volume_space.h"
#include "settings/config.h"

namespace {

struct SpecialFolder {
    std::string_view key, folderName;
    int csidl;  // 0: the shell has none
};

constexpr SpecialFolder kSpecialFolders[] = {
    {"desktop", "Desktop", 16},    {"downloads", "Downloads", 0}, {"documents", "Documents", 5},
    {"pictures", "Pictures", 39},  {"videos", "Videos", 14},      {"music", "Music", 13},
};

bool isSep(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::vector<std::string> getDrives() {
    std::vector<std::string> out;
    for (const auto& d : platform::drives())
        if (platform::fileInfo(d.nativeRoot, platform::FollowLinks::Yes)) out.push_back(std::string(1, d.letter) + ":\\");
    if (out.empty()) out.push_back("C:\\");
    return out;
}

std::string shGetFolderPath(int csidl) { return platform::shellFolderPath(csidl); }

std::string normalizePath(const std::string& path) {
    auto native = platform::toNativePath(path);
    return native ? platform::toWindows(*native) : std::string();
}

std::string pathKind(const std::string& path) {
    auto native = platform::toNativePath(path);
    if (!native) return "";
    auto st = platform::itemStatus(*native, platform::FollowLinks::Yes);
    if (!st) return "";
    return st->type == platform::ItemType::Folder ? "folder" : "file";
}

std::string getSpecialFolder(const std::string& key) {
    std::string home = homeDir();
    for (const auto& f : kSpecialFolders) {
        if (f.key != key) continue;
        std::string own = platform::joinPath(home, f.folderName);
        auto native = platform::toNativePath(own);
        if (native && platform::isFolderAt(*native, platform::FollowLinks::Yes)) return own;
        if (f.csidl) {
            std::string shell = shGetFolderPath(f.csidl);
            if (!shell.empty()) return shell;
        }
        if (key == "downloads") return own;
        break;
    }
    return home;
}

std::string volumeRoot(const std::string& path) {
    if (size_t share = platform::uncRootLength(path)) return platform::cleanPath(path.substr(0, share)) + "\\";
    if (path.size() >= 2 && isSep(path[0]) && isSep(path[1])) return "";  // a server without a share, a device
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        return std::string(1, path[0]) + ":\\";
    if (!path.empty() && isSep(path[0])) return "C:\\";
    return "";
}

driveInfo getDriveInfo(const std::string& path) {
    std::string root = volumeRoot(path);
    if (root.empty()) return {};
    auto native = platform::toNativePath(root);
    platform::VolumeSpace v = native ? platform::volumeSpace(*native).valueOr({}) : platform::VolumeSpace{};
    return {v.total, v.free};
}

std::string encodeDriveInfo(const driveInfo& d) {
    return "{\"total\":" + std::to_string(d.Total) + ",\"free\":" + std::to_string(d.Free) + "}";
}
