#include "util/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <random>
#include <vector>

namespace util {

namespace {

constexpr std::string_view kTempMark = ".oskeli-tmp-";

struct Split {
    std::string dir;   // "." for a bare name
    std::string name;  // the last element
};

Split split(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::string hiddenPrefix(const std::string& name) {
    return (name.starts_with('.') ? name : "." + name) + std::string(kTempMark);
}

bool allDigits(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// A name of this target's temporary files: the current pattern or that of earlier versions.
bool isTempOf(std::string_view entry, const std::string& name) {
    const std::string current = hiddenPrefix(name), legacy = name + ".tmp";
    if (entry.starts_with(current)) return allDigits(entry.substr(current.size()));
    if (entry.starts_with(legacy)) return allDigits(entry.substr(legacy.size()));
    return false;
}

// Removes one left-over temporary file when it is old, ours, and no save holds its lock.
bool removeIfStale(const std::string& path, std::chrono::seconds minAge) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                 std::time(nullptr) - st.st_mtim.tv_sec >= minAge.count() && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    struct stat now {};
    // Still the same file under that name (a save may have renamed it away meanwhile).
    bool removed = stale && ::lstat(path.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino &&
                   ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

}  // namespace

std::string atomicTempName(const std::string& nativePath, std::string_view digits) {
    Split s = split(nativePath);
    std::string name = hiddenPrefix(s.name) + std::string(digits);
    return nativePath.find('/') == std::string::npos ? name : s.dir + "/" + name;
}

bool writeFileAtomic(const std::string& path, std::string_view bytes, bool flush) {
    if (path.empty() || path.back() == '/') return false;
    const std::string dir = split(path).dir;
    std::random_device rd;
    std::string tmp;
    int fd = -1;
    for (int i = 0; i < 20 && fd < 0; ++i) {
        tmp = atomicTempName(path, std::to_string(rd()));
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    // Held until the file is renamed and closed: a second instance cleaning up leaves it alone.
    ::flock(fd, LOCK_EX | LOCK_NB);
    ::fchmod(fd, 0644);  // independent of the umask
    size_t off = 0;
    bool ok = true;
    while (off < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        off += static_cast<size_t>(n);
    }
    if (ok && flush && ::fsync(fd) != 0) ok = false;
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) ::unlink(tmp.c_str());
    ::close(fd);
    if (!ok) return false;
    if (!flush) return true;
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

int removeStaleTempFiles(const std::string& nativePath, std::chrono::seconds minAge) {
    if (nativePath.empty() || nativePath.back() == '/') return 0;
    Split s = split(nativePath);
    DIR* d = ::opendir(s.dir.c_str());
    if (!d) return 0;
    std::vector<std::string> found;
    while (dirent* e = ::readdir(d))
        if (isTempOf(e->d_name, s.name)) found.emplace_back(e->d_name);
    ::closedir(d);
    int removed = 0;
    for (const auto& name : found) removed += removeIfStale(s.dir + "/" + name, minAge) ? 1 : 0;
    return removed;
}

}  // namespace util
