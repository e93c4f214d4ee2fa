#include "platform/copy.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <utility>

#include "platform/file_handle.h"

namespace platform {
namespace {

// Stretch reported at a time: small enough for a cancel to take effect at once on a slow disk.
constexpr size_t kReportedStretch = 8 << 20;

bool report(const CopyProgress& progress, uint64_t bytes) { return !progress || progress(bytes); }

int copyThroughBuffer(int in, int out, const CopyProgress& progress) {
    constexpr size_t kChunk = 1 << 20;
    std::unique_ptr<char[]> buf(new char[kChunk]);
    for (;;) {
        ssize_t n = ::read(in, buf.get(), kChunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buf.get() + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            done += w;
        }
        if (!report(progress, static_cast<uint64_t>(n))) return ECANCELED;
    }
}

// In-kernel copy from the current offsets; -1 when the call is not usable for this pair of files
// (the caller then goes on through a buffer from where it stopped).
int copyInKernel(int in, int out, const CopyProgress& progress) {
    const size_t stretch = progress ? kReportedStretch : size_t{1} << 30;
    for (;;) {
        ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, stretch, 0);
        if (n > 0) {
            if (!report(progress, static_cast<uint64_t>(n))) return ECANCELED;
            continue;
        }
        if (n == 0) return 0;
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF)
            return -1;
        return errno;
    }
}

int copyContents(const std::string& source, const std::string& target, const CopyProgress& progress) {
    // Non-blocking open: a named pipe must not stall the copy; only regular files are copied.
    FileHandle in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!in) return errno;
    struct stat sst;
    if (::fstat(in.fd(), &sst) != 0) return errno;
    if (S_ISDIR(sst.st_mode)) return EISDIR;
    if (!S_ISREG(sst.st_mode)) return EINVAL;
    // Not truncated on open: the target may turn out to be the source itself.
    FileHandle out(::open(target.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!out) return errno;
    struct stat tst;
    if (::fstat(out.fd(), &tst) != 0) return errno;
    if (tst.st_dev == sst.st_dev && tst.st_ino == sst.st_ino) return EEXIST;
    if (S_ISDIR(tst.st_mode)) return EISDIR;
    if (tst.st_size > 0 && ::ftruncate(out.fd(), 0) != 0) return errno;
    // A pair of file systems that refused a reflink once refuses it for every file: a tree of
    // small files is then spared one call per file.
    thread_local std::pair<dev_t, dev_t> noReflink{0, 0};
    const std::pair<dev_t, dev_t> devices{sst.st_dev, tst.st_dev};
    if (devices != noReflink) {
        if (::ioctl(out.fd(), FICLONE, in.fd()) == 0)
            return report(progress, static_cast<uint64_t>(sst.st_size)) ? 0 : ECANCELED;
        if (errno == EOPNOTSUPP || errno == EXDEV || errno == ENOTTY) noReflink = devices;
    }
    ::posix_fadvise(in.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
    int rc = copyInKernel(in.fd(), out.fd(), progress);
    return rc >= 0 ? rc : copyThroughBuffer(in.fd(), out.fd(), progress);
}

int renameWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // File systems without the flag: a hard link fails on a taken name and never replaces it.
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) {
        if (::link(from.c_str(), to.c_str()) != 0) return errno;
        ::unlink(from.c_str());
        return 0;
    }
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

Status copyFileContents(const NativePath& source, const NativePath& target) {
    return errnoStatus(copyContents(source.text(), target.text(), CopyProgress{}));
}

Status copyFileContents(const NativePath& source, const NativePath& target, const CopyProgress& progress) {
    return errnoStatus(copyContents(source.text(), target.text(), progress));
}

Status renameNoReplace(const NativePath& from, const NativePath& to) {
    return errnoStatus(renameWithoutReplacing(from.text(), to.text()));
}

Status renameOver(const NativePath& from, const NativePath& to) {
    return statusOf(::rename(from.text().c_str(), to.text().c_str()) == 0);
}

Status copyLink(const NativePath& source, const NativePath& target) {
    std::string text(256, '\0');
    for (;;) {
        ssize_t n = ::readlink(source.text().c_str(), text.data(), text.size());
        if (n < 0) return lastError();
        if (static_cast<size_t>(n) < text.size()) {
            text.resize(static_cast<size_t>(n));
            break;
        }
        text.resize(text.size() * 2);
    }
    return statusOf(::symlink(text.c_str(), target.text().c_str()) == 0);
}

}  // namespace platform
