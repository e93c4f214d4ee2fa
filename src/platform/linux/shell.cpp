#include "platform/shell.h"

#include <gio/gio.h>
#include <unistd.h>

#include <climits>

namespace platform {

namespace {

bool holdsNul(const std::string& text) { return text.find('\0') != std::string::npos; }

// GLib reports why with a GError of its own domains; callers only need to know that it failed.
Status launched(bool ok, GError* err) {
    if (err) g_error_free(err);
    return ok ? Status() : Status(std::errc::io_error);
}

Status launchUri(const std::string& uri) {
    GError* err = nullptr;
    bool ok = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &err);
    return launched(ok, err);
}

}  // namespace

Status openDefault(const NativePath& path) {
    if (path.empty() || holdsNul(path.text())) return std::errc::invalid_argument;
    GFile* f = g_file_new_for_path(path.text().c_str());
    char* u = g_file_get_uri(f);
    std::string uri = u;
    g_free(u);
    g_object_unref(f);
    return launchUri(uri);
}

bool hasOpenWithChooser() { return false; }
Status openWithChooser(const NativePath&) { return std::errc::not_supported; }

Status openTrashView() { return launchUri("trash:///"); }

Status openWebPage(const std::string& url) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return std::errc::invalid_argument;
    if (holdsNul(url)) return std::errc::invalid_argument;
    return launchUri(url);
}

namespace {

// Starts argv (found on the search path) without waiting; GLib reaps the child itself, as
// G_SPAWN_DO_NOT_REAP_CHILD is not given.
Status spawnWith(const std::vector<std::string>& argv, const char* cwd, GSpawnFlags flags, GSpawnChildSetupFunc setup) {
    if (argv.empty()) return std::errc::invalid_argument;
    std::vector<char*> args;
    for (const auto& a : argv) {
        if (holdsNul(a)) return std::errc::invalid_argument;
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    GError* err = nullptr;
    auto all = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDIN_FROM_DEV_NULL | flags);
    bool ok = g_spawn_async(cwd, args.data(), nullptr, all, setup, nullptr, nullptr, &err);
    return launched(ok, err);
}

}  // namespace

Status spawnDetached(const std::vector<std::string>& argv, const NativePath& cwd) {
    if (holdsNul(cwd.text())) return std::errc::invalid_argument;
    return spawnWith(argv, cwd.empty() ? nullptr : cwd.text().c_str(), static_cast<GSpawnFlags>(0), nullptr);
}

Status spawnOnItsOwn(const std::vector<std::string>& argv) {
    return spawnWith(argv, nullptr, static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                     [](gpointer) { ::setsid(); });
}

Result<NativePath> selfExecutable() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
    if (n < 0) return lastError();
    if (n == 0) return std::errc::no_such_file_or_directory;
    return NativePath::fromSystem(std::string(buf, static_cast<size_t>(n)));
}

Status openTerminalIn(const NativePath& folder) {
    static const char* const kTerminals[] = {
        "x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal", "mate-terminal",
        "lxterminal", "tilix", "terminator", "alacritty", "kitty", "foot", "wezterm", "xterm",
    };
    for (const char* t : kTerminals) {
        char* found = g_find_program_in_path(t);
        if (!found) continue;
        std::string path = found;
        g_free(found);
        if (spawnDetached({path}, folder)) return {};
    }
    return std::errc::no_such_file_or_directory;
}

}  // namespace platform
