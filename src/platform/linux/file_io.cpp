#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

FileHandle openForWrite(const std::string& nativePath) {
    int fd = ::open(nativePath.c_str(), O_WRONLY | O_CLOEXEC);
    return fd < 0 ? kNoFile : fd;
}

FileHandle createEmpty(const std::string& nativePath) {
    int fd = ::open(nativePath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return fd < 0 ? kNoFile : fd;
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
