#include "platform/trash.h"

#include <gio/gio.h>
#include <gio/gunixmounts.h>
#include <unistd.h>

#include <filesystem>
#include <set>

namespace platform {
namespace fs = std::filesystem;

bool moveToTrash(const std::string& nativePath) {
    if (nativePath.empty() || nativePath.find('\0') != std::string::npos) return false;
    GFile* f = g_file_new_for_path(nativePath.c_str());
    GError* err = nullptr;
    bool ok = g_file_trash(f, nullptr, &err);
    if (err) g_error_free(err);
    g_object_unref(f);
    return ok;
}

std::vector<std::string> userTrashFolders() {
    std::vector<std::string> out{(fs::path(g_get_user_data_dir()) / "Trash").string()};
    std::set<std::string> seen(out.begin(), out.end());
    const std::string uid = std::to_string(::getuid());
    GList* mounts = g_unix_mounts_get(nullptr);
    for (GList* l = mounts; l; l = l->next) {
        auto* m = static_cast<GUnixMountEntry*>(l->data);
        fs::path top = g_unix_mount_get_mount_path(m);
        for (const fs::path& t : {top / (".Trash-" + uid), top / ".Trash" / uid})
            if (seen.insert(t.string()).second) out.push_back(t.string());
    }
    g_list_free_full(mounts, reinterpret_cast<GDestroyNotify>(g_unix_mount_free));
    return out;
}

namespace {

// Clears one trash folder; its "files" and "info" folders stay (emptied), the rest goes.
bool clearTrash(const fs::path& trash) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(trash, ec))) return true;
    bool ok = true;
    for (const auto& e : fs::directory_iterator(trash, ec)) {
        const auto name = e.path().filename();
        if ((name == "files" || name == "info") && e.is_directory(ec) && !e.is_symlink(ec)) {
            for (const auto& inner : fs::directory_iterator(e.path(), ec)) {
                std::error_code rec;
                fs::remove_all(inner.path(), rec);
                ok = ok && !rec;
            }
            ok = ok && !ec;
        } else {
            std::error_code rec;
            fs::remove_all(e.path(), rec);
            ok = ok && !rec;
        }
    }
    return ok && !ec;
}

}  // namespace

bool emptyTrash() {
    bool ok = true;
    for (const auto& t : userTrashFolders()) ok = clearTrash(t) && ok;
    return ok;
}

}  // namespace platform
