#include "platform/trash.h"

#include <gio/gio.h>
#include <gio/gunixmounts.h>
#include <unistd.h>

#include <filesystem>
#include <set>

namespace platform {
namespace fs = std::filesystem;

namespace {

// GIO's reason as a portable error.
std::error_code errorOf(const GError* err) {
    if (err && err->domain == G_IO_ERROR) {
        switch (err->code) {
        case G_IO_ERROR_NOT_FOUND: return std::make_error_code(std::errc::no_such_file_or_directory);
        case G_IO_ERROR_PERMISSION_DENIED: return std::make_error_code(std::errc::permission_denied);
        case G_IO_ERROR_NOT_SUPPORTED: return std::make_error_code(std::errc::not_supported);
        default: break;
        }
    }
    return std::make_error_code(std::errc::io_error);
}

}  // namespace

Status moveToTrash(const NativePath& path) {
    const std::string& nativePath = path.text();
    if (nativePath.empty() || nativePath.find('\0') != std::string::npos) return std::errc::invalid_argument;
    GFile* f = g_file_new_for_path(nativePath.c_str());
    GError* err = nullptr;
    Status done = g_file_trash(f, nullptr, &err) ? Status() : Status(errorOf(err));
    if (err) g_error_free(err);
    g_object_unref(f);
    return done;
}

std::vector<Status> moveAllToTrash(const std::vector<NativePath>& paths) {
    // GIO trashes one item per call; each answers for itself.
    std::vector<Status> out;
    out.reserve(paths.size());
    for (const auto& p : paths) out.push_back(moveToTrash(p));
    return out;
}

std::vector<NativePath> userTrashFolders() {
    std::vector<NativePath> out{NativePath::fromSystem((fs::path(g_get_user_data_dir()) / "Trash").string())};
    std::set<std::string> seen{out.front().text()};
    const std::string uid = std::to_string(::getuid());
    GList* mounts = g_unix_mounts_get(nullptr);
    for (GList* l = mounts; l; l = l->next) {
        auto* m = static_cast<GUnixMountEntry*>(l->data);
        fs::path top = g_unix_mount_get_mount_path(m);
        for (const fs::path& t : {top / (".Trash-" + uid), top / ".Trash" / uid})
            if (seen.insert(t.string()).second) out.push_back(NativePath::fromSystem(t.string()));
    }
    g_list_free_full(mounts, reinterpret_cast<GDestroyNotify>(g_unix_mount_free));
    return out;
}

namespace {

// Clears one trash folder; its "files" and "info" folders stay (emptied), the rest goes. Gives
// the first error met; clearing goes on past it.
std::error_code clearTrash(const fs::path& trash) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(trash, ec))) return {};
    std::error_code first;
    auto keep = [&first](std::error_code e) {
        if (e && !first) first = e;
    };
    for (const auto& e : fs::directory_iterator(trash, ec)) {
        const auto name = e.path().filename();
        if ((name == "files" || name == "info") && e.is_directory(ec) && !e.is_symlink(ec)) {
            for (const auto& inner : fs::directory_iterator(e.path(), ec)) {
                std::error_code rec;
                fs::remove_all(inner.path(), rec);
                keep(rec);
            }
            keep(ec);
        } else {
            std::error_code rec;
            fs::remove_all(e.path(), rec);
            keep(rec);
        }
    }
    keep(ec);
    return first;
}

}  // namespace

Status emptyTrash() {
    std::error_code first;
    for (const auto& t : userTrashFolders())
        if (std::error_code e = clearTrash(t.text()); e && !first) first = e;
    return first ? Status(first) : Status();
}

}  // namespace platform
