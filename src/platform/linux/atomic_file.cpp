#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <random>
#include <vector>

#include "platform/folder_scan.h"
#include "platform/paths.h"
#include "platform/file_handle.h"

namespace platform {

namespace {

// Removes one left-over temporary file when it is old, ours, and no save holds its lock.
bool removeIfStale(const std::string& path, std::chrono::seconds minAge) {
    const FileHandle f(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!f) return false;
    struct stat st {};
    bool stale = ::fstat(f.fd(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                 std::time(nullptr) - st.st_mtim.tv_sec >= minAge.count() && ::flock(f.fd(), LOCK_EX | LOCK_NB) == 0;
    struct stat now {};
    // Still the same file under that name (a save may have renamed it away meanwhile).
    bool removed = stale && ::lstat(path.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino &&
                   ::unlink(path.c_str()) == 0;
    return removed;  // the lock goes with the descriptor, after the name
}

}  // namespace

Status writeFileAtomic(const NativePath& target, std::string_view bytes, bool flush, FileAccess access) {
    const mode_t mode = access == FileAccess::ownerOnly ? 0600 : 0644;
    const std::string& path = target.text();
    if (path.empty() || path.back() == '/' || path.find('\0') != std::string::npos) return std::errc::invalid_argument;
    std::random_device rd;
    std::string tmp;
    FileHandle f;
    for (int i = 0; i < 20 && !f; ++i) {
        tmp = atomicTempName(target, std::to_string(rd())).text();
        f = FileHandle(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (!f && errno != EEXIST) return lastError();
    }
    if (!f) return std::errc::file_exists;
    const int fd = f.fd();
    // Held until the file is renamed and closed: a second instance cleaning up leaves it alone.
    ::flock(fd, LOCK_EX | LOCK_NB);
    ::fchmod(fd, mode);  // independent of the umask
    size_t off = 0;
    std::error_code failed;
    while (off < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed = n < 0 ? lastError() : std::make_error_code(std::errc::io_error);
            break;
        }
        off += static_cast<size_t>(n);
    }
    if (!failed && flush && ::fsync(fd) != 0) failed = lastError();
    if (!failed && ::rename(tmp.c_str(), path.c_str()) != 0) failed = lastError();
    if (failed) ::unlink(tmp.c_str());
    f.reset();
    if (failed) return failed;
    if (!flush) return {};
    if (const FileHandle folder(::open(nativeParentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); folder)
        ::fsync(folder.fd());
    return {};
}

int removeStaleTempFiles(const NativePath& target, std::chrono::seconds minAge) {
    const std::string& nativePath = target.text();
    if (nativePath.empty() || nativePath.back() == '/') return 0;
    const std::string folder = nativeParentOf(nativePath), name = nativeNameOf(nativePath);
    auto entries = folderEntries(NativePath::fromSystem(folder));
    if (!entries) return 0;
    int removed = 0;
    for (const auto& e : *entries)
        if (isAtomicTempOf(e.name, name)) removed += removeIfStale(joinNative(folder, e.name), minAge) ? 1 : 0;
    return removed;
}

}  // namespace platform
