// Shell folders are the XDG user directories, read from user-dirs.dirs on every call. GLib's
// g_get_user_special_dir keeps the first answer for the whole run, so it cannot serve a lookup
// that must follow the file (and HOME) as they change.
#include "platform/user_folders.h"

#include <sstream>
#include <string_view>

#include "platform/env.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace platform {
namespace {

const char* xdgName(int csidl) {
    switch (csidl) {
        case 16: return "XDG_DESKTOP_DIR";
        case 5: return "XDG_DOCUMENTS_DIR";
        case 39: return "XDG_PICTURES_DIR";
        case 14: return "XDG_VIDEOS_DIR";
        case 13: return "XDG_MUSIC_DIR";
        default: return nullptr;
    }
}

// One value of user-dirs.dirs: a double-quoted, shell-escaped "$HOME/rest" or "/absolute".
std::string expandValue(std::string_view v, const std::string& home) {
    if (v.size() < 2 || v.front() != '"') return "";
    std::string raw;
    for (size_t i = 1; i < v.size() && v[i] != '"'; ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) ++i;
        raw += v[i];
    }
    if (raw.rfind("$HOME", 0) == 0 && (raw.size() == 5 || raw[5] == '/')) {
        if (home.empty() || home[0] != '/') return "";
        return home + raw.substr(5);
    }
    return !raw.empty() && raw[0] == '/' ? raw : "";
}

}  // namespace

std::string shellFolderPath(int csidl) {
    const char* key = xdgName(csidl);
    if (!key) return "";
    std::string home = env("HOME");
    std::string config = env("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') {
        if (home.empty() || home[0] != '/') return "";
        config = home + "/.config";
    }
    // A few lines of text; a pipe or a device in its place reads as no file at all.
    std::istringstream in(readWholeFile(NativePath::fromSystem(config + "/user-dirs.dirs"), int64_t{1} << 20).valueOr(""));
    std::string line, found;
    const std::string_view k(key);
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        std::string_view l = std::string_view(line).substr(start);
        if (l.substr(0, k.size()) != k || l.size() <= k.size() || l[k.size()] != '=') continue;
        found = expandValue(l.substr(k.size() + 1), home);  // the last assignment wins, as in a shell
    }
    return found.empty() ? "" : toWindows(found);
}

}  // namespace platform
