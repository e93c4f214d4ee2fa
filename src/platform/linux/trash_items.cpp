#include <gio/gio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>

#include "platform/copy.h"
#include "platform/linux/trash_origin.h"
#include "platform/trash.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kInfoSuffix = ".trashinfo";

bool isHomeTrash(const fs::path& trash) { return trash == fs::path(g_get_user_data_dir()) / "Trash"; }

// The home trash is the user's own (it may be a link to a folder elsewhere). A trash on a volume
// is used only when it is a real folder, and the shared $topdir/.Trash must also be a real folder
// with the sticky bit, so that no other user can have planted or swapped it.
bool usableTrash(const fs::path& trash) {
    std::error_code ec;
    if (isHomeTrash(trash)) return fs::is_directory(trash, ec);
    if (!fs::is_directory(fs::symlink_status(trash, ec))) return false;
    if (trash.parent_path().filename() != ".Trash") return true;
    struct stat st {};
    return ::lstat(trash.parent_path().c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX);
}

// The folder an item's relative "Path" is taken against: the volume holding the trash, or the
// data folder for the home trash.
fs::path topDir(const fs::path& trash) {
    if (isHomeTrash(trash)) return g_get_user_data_dir();
    if (trash.parent_path().filename() == ".Trash") return trash.parent_path().parent_path();
    return trash.parent_path();
}

// Adds up the lengths of regular files; links and special files count as zero. An error during the
// walk ends it, and the sum so far is returned.
int64_t treeSize(const fs::path& p, bool isDir) {
    std::error_code ec;
    if (!isDir) {
        auto st = fs::symlink_status(p, ec);
        return !ec && fs::is_regular_file(st) ? static_cast<int64_t>(fs::file_size(p, ec)) : 0;
    }
    int64_t total = 0;
    for (fs::recursive_directory_iterator it(p, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code fec;
        if (it->is_regular_file(fec) && !it->is_symlink(fec)) total += static_cast<int64_t>(it->file_size(fec));
    }
    return total;
}

// Reads "info/<name>.trashinfo" of `trash` into `out`; false when it is missing or unreadable or
// the item's file is gone. An info whose "Path" names no place on the trash's volume gives an
// item without original path, under its name in "files".
bool readItem(const fs::path& trash, const std::string& name, TrashItem& out) {
    const fs::path file = trash / "files" / name;
    const fs::path info = trash / "info" / (name + std::string(kInfoSuffix));
    std::error_code ec;
    auto st = fs::symlink_status(file, ec);
    if (ec || !fs::exists(st)) return false;

    GKeyFile* kf = g_key_file_new();
    if (!g_key_file_load_from_file(kf, info.c_str(), G_KEY_FILE_NONE, nullptr)) {
        g_key_file_free(kf);
        return false;
    }
    gchar* rawPath = g_key_file_get_value(kf, "Trash Info", "Path", nullptr);
    gchar* rawDate = g_key_file_get_value(kf, "Trash Info", "DeletionDate", nullptr);
    g_key_file_free(kf);
    // An entry naming no place on its volume keeps an unknown location: listed, never restored.
    std::optional<std::string> original = rawPath ? trashOrigin(rawPath, topDir(trash).string(), isHomeTrash(trash)) : std::nullopt;
    g_free(rawPath);

    int64_t deletedAt = 0;
    if (rawDate) {
        GTimeZone* local = g_time_zone_new_local();
        if (GDateTime* dt = g_date_time_new_from_iso8601(rawDate, local)) {
            deletedAt = g_date_time_to_unix(dt);
            g_date_time_unref(dt);
        }
        g_time_zone_unref(local);
    }
    g_free(rawDate);

    out.id = NativePath::fromSystem(file.string());
    out.originalPath = original ? NativePath::fromSystem(*original) : NativePath();
    out.name = original ? out.originalPath.name() : name;
    out.deletedAt = deletedAt;
    out.isDir = fs::is_directory(st);
    out.size = treeSize(file, out.isDir);
    return true;
}

// Splits an item id into its trash and its name in "files"; false when it is not one.
bool splitId(const NativePath& item, fs::path& trash, std::string& name) {
    const std::string& id = item.text();
    if (id.empty() || id.find('\0') != std::string::npos) return false;
    const fs::path p(id);
    name = p.filename().string();
    if (name.empty() || name == "." || name == ".." || p.parent_path().filename() != "files") return false;
    trash = p.parent_path().parent_path();
    if ((trash / "files" / name).string() != id) return false;  // no "//", "/./" or trailing "/"
    for (const auto& t : userTrashFolders())
        if (fs::path(t.text()) == trash) return usableTrash(trash);
    return false;
}

std::error_code removeInfo(const fs::path& trash, const std::string& name) {
    std::error_code ec;
    fs::remove(trash / "info" / (name + std::string(kInfoSuffix)), ec);
    return ec;
}

}  // namespace

std::vector<TrashItem> listTrashItems() {
    std::vector<TrashItem> out;
    for (const auto& t : userTrashFolders()) {
        const fs::path trash(t.text());
        if (!usableTrash(trash)) continue;
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(trash / "info", ec)) {
            std::string n = e.path().filename().string();
            if (n.size() > kInfoSuffix.size() && n.ends_with(kInfoSuffix))
                names.push_back(n.substr(0, n.size() - kInfoSuffix.size()));
        }
        std::sort(names.begin(), names.end());
        for (const auto& n : names) {
            TrashItem item;
            if (readItem(trash, n, item)) out.push_back(std::move(item));
        }
    }
    return out;
}

Result<TrashItem> findTrashItem(const NativePath& id) {
    fs::path trash;
    std::string name;
    TrashItem item;
    if (!splitId(id, trash, name) || !readItem(trash, name, item)) return std::errc::invalid_argument;
    return item;
}

Status restoreTrashItem(const NativePath& id, const NativePath& restored) {
    fs::path trash;
    std::string name;
    TrashItem item;
    if (!splitId(id, trash, name) || !readItem(trash, name, item)) return std::errc::invalid_argument;
    const std::string& target = restored.text();
    const fs::path to(target);
    if (target.empty() || target.find('\0') != std::string::npos || to.is_relative() || !to.has_filename())
        return std::errc::invalid_argument;
    // An item of a volume's trash goes back onto that volume only.
    if (!isHomeTrash(trash) && !staysInside(target, topDir(trash).string())) return std::errc::operation_not_permitted;
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    if (ec) return ec;
    const NativePath& trashed = id;
    Status done = renameNoReplace(trashed, restored);
    if (done.error() == std::errc::cross_device_link && !item.isDir) {
        // Another volume: copy the file over, then drop the trashed one.
        if (fs::exists(fs::symlink_status(to, ec))) return std::errc::file_exists;
        done = copyFileContents(trashed, restored);
        if (done) {
            fs::remove(id.text(), ec);
            if (ec) done = ec;
        }
    }
    if (!done) return done;
    removeInfo(trash, name);
    return {};
}

Status deleteTrashItem(const NativePath& id) {
    fs::path trash;
    std::string name;
    if (!splitId(id, trash, name)) return std::errc::invalid_argument;
    if (!fs::exists(trash / "info" / (name + std::string(kInfoSuffix)))) return std::errc::invalid_argument;
    std::error_code ec;
    fs::remove_all(id.text(), ec);
    if (ec) return ec;
    return removeInfo(trash, name);
}

}  // namespace platform
