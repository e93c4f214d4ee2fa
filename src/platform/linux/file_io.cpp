#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// Regular files only: a pipe or a device swapped in under the name is refused instead of being
// written to (O_NONBLOCK keeps the open itself from waiting for a pipe's reader; it changes
// nothing for regular files).
FileHandle regularOnly(int fd) {
    if (fd < 0) return kNoFile;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return kNoFile;
    }
    return fd;
}

}  // namespace

FileHandle openForWrite(const std::string& nativePath) {
    return regularOnly(::open(nativePath.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
}

FileHandle createEmpty(const std::string& nativePath) {
    return regularOnly(::open(nativePath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644));
}

bool setFileLength(FileHandle f, int64_t length) {
    return ::ftruncate(static_cast<int>(f), static_cast<off_t>(length)) == 0;
}

bool writeAt(FileHandle f, const char* data, size_t n, int64_t offset) {
    while (n > 0) {
        ssize_t w = ::pwrite(static_cast<int>(f), data, n, static_cast<off_t>(offset));
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += w;
        n -= static_cast<size_t>(w);
        offset += w;
    }
    return true;
}

void closeFile(FileHandle f) {
    if (f != kNoFile) ::close(static_cast<int>(f));
}

int64_t fileSize(const std::string& nativePath) {
    struct stat st {};
    if (::stat(nativePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return st.st_size;
}

}  // namespace platform
