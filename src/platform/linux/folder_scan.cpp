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
#include "platform/process.h"

namespace platform {
namespace {

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) close(fd);
    }
};

bool isDotOrDotDot(const char* n) { return n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)); }

// Fills in the status of the rows marked in `pending` by fstatat relative to the folder's
// descriptor, and drops those whose status can no longer be read (removed in between). A large
// folder is described by several threads at once, each taking one stretch of the rows: the status
// calls are most of a large folder's listing and they do not wait on each other.
void describe(int dirFd, FolderTable& table, const std::vector<uint8_t>& pending) {
    std::vector<uint8_t> gone(table.rows.size(), 0);
    auto stretch = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            if (!pending[i]) continue;
            FolderRow& r = table.rows[i];
            const char* name = table.names.data() + r.nameAt;  // each name ends with a NUL
            struct stat st;
            if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                gone[i] = 1;
                continue;
            }
            FileInfo info = fileInfoOf(std::string_view(name, r.nameLen), st);
            // Only links cost a second status call: the one of their target.
            struct stat target;
            if (S_ISLNK(st.st_mode) && fstatat(dirFd, name, &target, 0) == 0 && S_ISDIR(target.st_mode))
                describeAsFolderLink(info);
            r.describe(info);
        }
    };
    const size_t count = table.rows.size();
    constexpr size_t kPerThread = 8192;
    const size_t threads = std::min<size_t>({count / kPerThread, usableProcessors(), 8});
    if (threads <= 1) {
        stretch(0, count);
    } else {
        std::vector<std::thread> workers;
        const size_t step = (count + threads - 1) / threads;
        size_t t = 1;
        try {
            for (; t < threads; ++t)
                workers.emplace_back(stretch, std::min(count, t * step), std::min(count, (t + 1) * step));
        } catch (const std::system_error&) {
            // No thread to be had: this one takes the stretches that found none.
        }
        stretch(0, step);
        stretch(std::min(count, t * step), count);
        for (auto& w : workers) w.join();
    }
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i)
        if (!gone[i]) table.rows[kept++] = table.rows[i];
    table.rows.resize(kept);
}

// getdents64 in large batches, then one fstatat per described entry relative to the folder's
// descriptor: no path is built or resolved per entry.
Result<FolderTable> scan(const NativePath& folder, const std::function<bool(std::string_view)>* wanted) {
    FolderTable out;
    if (folder.empty()) return std::errc::no_such_file_or_directory;
    Fd dir{open(folder.text().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd < 0) return lastError();
    // A folder's own size grows with its entries (by about 20 to 40 bytes each on the common file
    // systems) and holds their names: reserve for that many at once. Reserved pages that stay
    // unused are never touched. A walk (`wanted`) visits mostly small folders and skips the call.
    struct stat self;
    if (!wanted && fstat(dir.fd, &self) == 0 && self.st_size > 4096) {
        const auto size = static_cast<size_t>(self.st_size);
        out.rows.reserve(std::min<size_t>(size / 16, size_t{1} << 24));
        adviseLargeBuffer(out.rows.data(), out.rows.capacity() * sizeof(FolderRow));
        out.names.reserve(std::min<size_t>(size, size_t{1} << 30));
    }
    std::vector<uint8_t> pending;  // 1: the entry's status is still to be read
    pending.reserve(out.rows.capacity());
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
            if (out.names.size() + nv.size() + 1 > UINT32_MAX) return std::errc::value_too_large;
            FolderRow row;
            row.nameAt = static_cast<uint32_t>(out.names.size());
            row.nameLen = static_cast<uint32_t>(nv.size());
            out.names.append(nv);
            out.names.push_back('\0');
            const bool brief = wanted && !(*wanted)(nv) && d->d_type != DT_UNKNOWN;
            if (brief) {
                row.isDir = d->d_type == DT_DIR;
                row.attributes = nameAttributes(nv);
            }
            out.rows.push_back(row);
            pending.push_back(brief ? 0 : 1);
        }
    }
    describe(dir.fd, out, pending);
    return out;
}

Result<std::vector<FolderItem>> scanItems(const NativePath& folder, const std::function<bool(std::string_view)>* wanted) {
    auto table = scan(folder, wanted);
    if (!table) return table.error();
    std::vector<FolderItem> items;
    items.reserve(table->rows.size());
    for (size_t i = 0; i < table->rows.size(); ++i)
        items.push_back({std::string(table->name(i)), table->rows[i].info()});
    return items;
}

}  // namespace

Result<std::vector<FolderItem>> scanFolder(const NativePath& folder) { return scanItems(folder, nullptr); }

Result<std::vector<FolderItem>> scanFolderFor(const NativePath& folder, const std::function<bool(std::string_view)>& wanted) {
    return scanItems(folder, &wanted);
}

Result<FolderTable> scanFolderTable(const NativePath& folder) { return scan(folder, nullptr); }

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
