#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {

namespace {

// Opens without waiting on a pipe, and keeps the file only when it is a regular one: a pipe or a
// device of that name (or a link to one) would take the bytes, or hold up the writer for good.
FileHandle openRegular(const std::string& nativePath, int flags) {
    int fd = ::open(nativePath.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) return kNoFile;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return kNoFile;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

FileHandle openForWrite(const std::string& nativePath) { return openRegular(nativePath, O_WRONLY); }

FileHandle createEmpty(const std::string& nativePath) { return openRegular(nativePath, O_RDWR | O_CREAT | O_TRUNC); }

Status createNewFile(const NativePath& path) {
    int fd = ::open(path.text().c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return lastError();
    ::close(fd);
    return {};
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

FileHandle openRegularForRead(const std::string& nativePath, int64_t& size, int* error) {
    int ignored = 0;
    int& err = error ? *error : ignored;
    if (nativePath.empty() || nativePath.find('\0') != std::string::npos) {
        err = ENOENT;
        return kNoFile;
    }
    // O_NONBLOCK keeps the open itself from waiting on a pipe; it changes nothing for files.
    int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        err = errno;
        return kNoFile;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        err = S_ISDIR(st.st_mode) ? EISDIR : 0;
        ::close(fd);
        return kNoFile;
    }
    size = st.st_size;
    return fd;
}

int64_t readAt(FileHandle f, char* data, size_t n, int64_t offset) {
    for (;;) {
        ssize_t r = ::pread(static_cast<int>(f), data, n, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR) continue;
        return r;
    }
}

std::optional<std::string> readWholeFile(const std::string& nativePath, int64_t maxBytes) {
    int64_t size = 0;
    FileHandle f = openRegularForRead(nativePath, size);
    if (f == kNoFile) return std::nullopt;
    std::optional<std::string> out;
    if (size <= maxBytes) {
        std::string bytes(static_cast<size_t>(size), '\0');
        int64_t got = 0;
        for (;;) {
            // One byte past the size seen at open tells a file that grew since.
            if (got == static_cast<int64_t>(bytes.size())) {
                if (got > maxBytes) break;
                bytes.resize(static_cast<size_t>(std::min<int64_t>(maxBytes + 1, std::max<int64_t>(got * 2, got + 4096))));
            }
            int64_t n = readAt(f, bytes.data() + got, bytes.size() - static_cast<size_t>(got), got);
            if (n < 0) break;
            if (n == 0) {
                bytes.resize(static_cast<size_t>(got));
                out = std::move(bytes);
                break;
            }
            got += n;
        }
    }
    closeFile(f);
    return out;
}

std::string readFileHead(const std::string& nativePath, size_t n) {
    int64_t size = 0;
    FileHandle f = openRegularForRead(nativePath, size);
    if (f == kNoFile) return "";
    std::string buf(n, '\0');
    int64_t got = readAt(f, buf.data(), n, 0);
    closeFile(f);
    buf.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return buf;
}

}  // namespace platform
