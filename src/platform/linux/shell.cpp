#include "platform/shell.h"

#include <gio/gio.h>
#include <unistd.h>

#include <climits>

namespace platform {

bool openDefault(const std::string& target) {
    if (target.empty() || target.find('\0') != std::string::npos) return false;
    std::string uri = target;
    if (target != kTrashLocation) {
        GFile* f = g_file_new_for_path(target.c_str());
        char* u = g_file_get_uri(f);
        uri = u;
        g_free(u);
        g_object_unref(f);
    }
    GError* err = nullptr;
    bool ok = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &err);
    if (err) g_error_free(err);
    return ok;
}

bool openWebPage(const std::string& url) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return false;
    if (url.find('\0') != std::string::npos) return false;
    GError* err = nullptr;
    bool ok = g_app_info_launch_default_for_uri(url.c_str(), nullptr, &err);
    if (err) g_error_free(err);
    return ok;
}

bool spawnDetached(const std::vector<std::string>& argv, const std::string& cwd) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    for (const auto& a : argv) {
        if (a.find('\0') != std::string::npos) return false;
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    GError* err = nullptr;
    // Without G_SPAWN_DO_NOT_REAP_CHILD GLib reaps the child itself: nothing to wait for here.
    bool ok = g_spawn_async(cwd.empty() ? nullptr : cwd.c_str(), args.data(), nullptr,
                            static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDIN_FROM_DEV_NULL),
                            nullptr, nullptr, nullptr, &err);
    if (err) g_error_free(err);
    return ok;
}

std::string selfExecutable() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

bool openTerminalIn(const std::string& nativeFolder) {
    static const char* const kTerminals[] = {
        "x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal", "mate-terminal",
        "lxterminal", "tilix", "terminator", "alacritty", "kitty", "foot", "wezterm", "xterm",
    };
    for (const char* t : kTerminals) {
        char* found = g_find_program_in_path(t);
        if (!found) continue;
        std::string path = found;
        g_free(found);
        if (spawnDetached({path}, nativeFolder)) return true;
    }
    return false;
}

}  // namespace platform
