#include "platform/item_properties.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/file_status.h"
#include "platform/file_handle.h"

namespace platform {

Result<ItemProperties> itemProperties(const NativePath& path) {
    const std::string& nativePath = path.text();
    struct statx sx;
    if (nativePath.empty()) return std::errc::no_such_file_or_directory;
    if (::statx(AT_FDCWD, nativePath.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return lastError();
    ItemProperties out;
    struct stat st {};
    st.st_mode = sx.stx_mode;
    std::string_view p = nativePath;
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    auto slash = p.rfind('/');
    out.isDir = S_ISDIR(sx.stx_mode);
    out.size = static_cast<int64_t>(sx.stx_size);
    out.modified = sx.stx_mtime.tv_sec;
    // A time stored as zero is one the file system does not keep.
    out.hasAccessed = sx.stx_atime.tv_sec != 0 || sx.stx_atime.tv_nsec != 0;
    out.accessed = sx.stx_atime.tv_sec;
    out.hasCreated = (sx.stx_mask & STATX_BTIME) && (sx.stx_btime.tv_sec != 0 || sx.stx_btime.tv_nsec != 0);
    out.created = out.hasCreated ? sx.stx_btime.tv_sec : 0;
    out.attributes = attributesOf(slash == std::string_view::npos ? p : p.substr(slash + 1), st);
    return out;
}

namespace {

// Descriptor-relative, like du: each folder is opened relative to its parent's descriptor, and
// only entries that are not folders by their directory type need a status call.
bool walk(FileHandle folder, TreeTotals& t, const std::function<bool(const TreeTotals&)>& progress) {
    DIR* d = ::fdopendir(folder.fd());
    if (!d) return true;
    folder.release();  // closedir closes it
    const int fd = ::dirfd(d);
    while (dirent* e = ::readdir(d)) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        bool isDir = e->d_type == DT_DIR;
        if (!isDir) {
            struct stat st;
            if (::fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            isDir = S_ISDIR(st.st_mode);
            if (!isDir) {
                t.bytes += st.st_size;
                ++t.files;
                continue;
            }
        }
        FileHandle child(::openat(fd, n, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (child && !walk(std::move(child), t, progress)) {
            ::closedir(d);
            return false;
        }
    }
    ::closedir(d);
    return !progress || progress(t);
}

}  // namespace

TreeTotals sumTree(const NativePath& folder) { return sumTree(folder, nullptr); }

TreeTotals sumTree(const NativePath& folder, const std::function<bool(const TreeTotals&)>& progress) {
    const std::string& nativeFolder = folder.text();
    TreeTotals t;
    FileHandle fd(::open(nativeFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd) {
        walk(std::move(fd), t, progress);
        return t;
    }
    // A link to a folder is one entry of its own, as links inside a tree are: not entered.
    struct stat st;
    if (::lstat(nativeFolder.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        t.bytes = st.st_size;
        t.files = 1;
    }
    return t;
}

}  // namespace platform
