// The folder handler is a desktop entry of the program in the user's applications folder, made
// the default for inode/directory in the user's mimeapps.list. Mounted drives are folders too.
#include "platform/default_handler.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <filesystem>

namespace platform {
namespace {

constexpr const char* kFolderType = "inode/directory";
// Not the name of the installed launcher entry: removing the handler must never delete that.
constexpr const char* kEntryName = "oskeli-file-explorer-folders.desktop";

std::string entryPath() { return std::string(g_get_user_data_dir()) + "/applications/" + kEntryName; }

// The program path as one quoted argument of an Exec line, then escaped as a key-file string.
std::string execProgram(const std::string& path) {
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
        if (c == '\\') value += '\\';
        value += c;
    }
    return value;
}

std::string entryText(const std::string& exePath) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Oskeli File Explorer\n"
           "GenericName=File Manager\n"
           "Comment=Open folders and drives in Oskeli File Explorer\n"
           "Exec=" + execProgram(exePath) + " %f\n"
           "Icon=oskeli-file-explorer\n"
           "Terminal=false\n"
           "NoDisplay=true\n"
           "MimeType=inode/directory;\n"
           "StartupWMClass=OskeliFileExplorer\n";
}

std::string takeMessage(GError* err, const char* fallback) {
    std::string m = err && err->message ? err->message : fallback;
    if (err) g_error_free(err);
    return m;
}

void removeEntry() {
    std::error_code ec;
    std::filesystem::remove(entryPath(), ec);
}

}  // namespace

std::string setFolderHandler(const NativePath& exe) {
    const std::string& exePath = exe.text();
    // GLib checks that an entry's program exists before expanding "%%" to "%", so a path with a
    // percent sign can never load; a line break cannot stand in a key file at all.
    for (char c : exePath)
        if (c == '%' || c == '\n' || c == '\r' || c == '\0')
            return "a desktop entry cannot start a program whose path holds a percent sign or a line break";
    std::string path = entryPath();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::string text = entryText(exePath);
    GError* err = nullptr;
    if (!g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()), &err))
        return takeMessage(err, "the desktop entry could not be written");
    // Loaded from its file: a lookup by name may miss an entry written a moment ago.
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(path.c_str());
    if (!info) {
        removeEntry();
        return "the program " + exePath + " cannot be started from a desktop entry";
    }
    bool ok = g_app_info_set_as_default_for_type(G_APP_INFO(info), kFolderType, &err);
    g_object_unref(info);
    if (!ok) return takeMessage(err, "the default folder handler could not be set");
    return "";
}

void resetFolderHandler() {
    g_app_info_reset_type_associations(kFolderType);
    removeEntry();
}

}  // namespace platform
