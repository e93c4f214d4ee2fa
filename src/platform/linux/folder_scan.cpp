#include "platform/folder_scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

#include "platform/linux/file_status.h"
#include "platform/memory.h"
#include "platform/paths.h"

namespace platform {
namespace {

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) close(fd);
    }
};

bool isDotOrDotDot(const char* n) { return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)); }

// Fills in the status of the entries marked in `pending` by fstatat relative to the folder's
// descriptor, and drops those whose status can no longer be read (removed in between). A large
// folder is described by several threads at once, each taking one stretch of the entries: the
// status calls are most of a large folder's listing and they do not wait on each other.
void describe(int dirFd, std::vector<FolderItem>& out, const std::vector<uint8_t>& pending) {
    std::vector<uint8_t> gone(out.size(), 0);
    auto stretch = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            if (!pending[i]) continue;
            const char* name = out[i].name.c_str();
            struct stat st;
            if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                gone[i] = 1;
                continue;
            }
            out[i].info = fileInfoOf(out[i].name, st);
            // Only links cost a second status call: the one of their target.
            struct stat target;
            if (S_ISLNK(st.st_mode) && fstatat(dirFd, name, &target, 0) == 0 && S_ISDIR(target.st_mode))
                describeAsFolderLink(out[i].info);
        }
    };
    constexpr size_t kPerThread = 8192;
    const size_t threads = std::min<size_t>({out.size() / kPerThread, std::max(1u, std::thread::hardware_concurrency()), 8});
    if (threads <= 1) {
        stretch(0, out.size());
    } else {
        std::vector<std::thread> workers;
        const size_t step = (out.size() + threads - 1) / threads;
        size_t t = 1;
        try {
            for (; t < threads; ++t)
                workers.emplace_back(stretch, std::min(out.size(), t * step), std::min(out.size(), (t + 1) * step));
        } catch (const std::system_error&) {
            // No thread to be had: this one takes the stretches that found none.
        }
        stretch(0, step);
        stretch(std::min(out.size(), t * step), out.size());
        for (auto& w : workers) w.join();
    }
    size_t kept = 0;
    for (size_t i = 0; i < out.size(); ++i)
        if (!gone[i]) {
            if (kept != i) out[kept] = std::move(out[i]);
            ++kept;
        }
    out.resize(kept);
}

}  // namespace

// getdents64 in large batches, then one fstatat per described entry relative to the folder's
// descriptor: no path is built or resolved per entry.
static Result<std::vector<FolderItem>> scan(const NativePath& folder, const std::function<bool(std::string_view)>* wanted) {
    std::vector<FolderItem> out;
    if (folder.empty()) return std::errc::no_such_file_or_directory;
    Fd dir{open(folder.text().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd < 0) return lastError();
    // A folder's own size grows with its entries (by about 20 to 40 bytes each on the common file
    // systems): reserve for that many at once. Reserved pages that stay unused are never touched.
    struct stat self;
    if (fstat(dir.fd, &self) == 0 && self.st_size > 4096) {
        out.reserve(std::min<size_t>(static_cast<size_t>(self.st_size) / 16, size_t{1} << 24));
        adviseLargeBuffer(out.data(), out.capacity() * sizeof(FolderItem));
    }
    std::vector<uint8_t> pending;  // 1: the entry's status is still to be read
    pending.reserve(out.capacity());
    constexpr size_t kBuf = 256 * 1024;
    std::unique_ptr<char[]> buf(new char[kBuf]);
    for (;;) {
        ssize_t n = getdents64(dir.fd, buf.get(), kBuf);
        if (n == 0) break;
        if (n < 0) return lastError();
        for (ssize_t off = 0; off < n;) {
            auto* d = reinterpret_cast<struct dirent64*>(buf.get() + off);
            off += d->d_reclen;
            const char* name = d->d_name;
            if (isDotOrDotDot(name)) continue;
            std::string_view nv(name, std::strlen(name));
            if (!representableName(nv)) continue;
            FolderItem item{std::string(nv), {}};
            const bool brief = wanted && !(*wanted)(nv) && d->d_type != DT_UNKNOWN;
            if (brief) item.info.isDir = d->d_type == DT_DIR;
            out.push_back(std::move(item));
            pending.push_back(brief ? 0 : 1);
        }
    }
    describe(dir.fd, out, pending);
    return out;
}

Result<std::vector<FolderItem>> scanFolder(const NativePath& folder) { return scan(folder, nullptr); }

Result<std::vector<FolderItem>> scanFolderFor(const NativePath& folder, const std::function<bool(std::string_view)>& wanted) {
    return scan(folder, &wanted);
}

}  // namespace platform

namespace platform {

Result<std::vector<FolderEntry>> folderEntries(const NativePath& folder) {
    DIR* d = ::opendir(folder.text().c_str());
    if (!d) return lastError();
    std::vector<FolderEntry> entries;
    errno = 0;
    while (dirent* e = ::readdir(d)) {
        if (isDotOrDotDot(e->d_name)) continue;
        ItemType type = e->d_type == DT_DIR   ? ItemType::Folder
                        : e->d_type == DT_LNK ? ItemType::Link
                        : e->d_type == DT_REG ? ItemType::File
                                              : ItemType::Other;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st;
            type = ItemType::File;
            if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISDIR(st.st_mode)   ? ItemType::Folder
                       : S_ISLNK(st.st_mode) ? ItemType::Link
                       : S_ISREG(st.st_mode) ? ItemType::File
                                             : ItemType::Other;
        }
        entries.push_back({e->d_name, type});
    }
    int readErr = errno;
    ::closedir(d);
    if (readErr) return errnoError(readErr);
    return entries;
}

}  // namespace platform
