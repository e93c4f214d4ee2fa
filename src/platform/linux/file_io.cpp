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
Result<FileHandle> openRegular(const NativePath& path, int flags) {
    FileHandle f(::open(path.text().c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644));
    if (!f) return lastError();
    struct stat st {};
    if (::fstat(f.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return std::errc::invalid_argument;
    ::fcntl(f.fd(), F_SETFL, ::fcntl(f.fd(), F_GETFL) & ~O_NONBLOCK);
    return f;
}

}  // namespace

Result<FileHandle> openForWrite(const NativePath& path) { return openRegular(path, O_WRONLY); }

Result<FileHandle> createEmpty(const NativePath& path) { return openRegular(path, O_RDWR | O_CREAT | O_TRUNC); }

// A length set with ftruncate allocates nothing: the file has holes until its bytes are written.
Result<FileHandle> createSparse(const NativePath& path) { return createEmpty(path); }

Status createNewFile(const NativePath& path) {
    FileHandle f(::open(path.text().c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    return statusOf(static_cast<bool>(f));
}

Status setFileLength(const FileHandle& f, int64_t length) {
    return statusOf(::ftruncate(f.fd(), static_cast<off_t>(length)) == 0);
}

Status writeAt(const FileHandle& f, const char* data, size_t n, int64_t offset) {
    while (n > 0) {
        ssize_t w = ::pwrite(f.fd(), data, n, static_cast<off_t>(offset));
        if (w < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        data += w;
        n -= static_cast<size_t>(w);
        offset += w;
    }
    return {};
}

// Not retried after EINTR: Linux has released the descriptor by then, and a second close could
// hit one another thread was just given.
void FileHandle::closeNative(Native native) { ::close(static_cast<int>(native)); }

Result<int64_t> fileSize(const NativePath& path) {
    struct stat st {};
    if (::stat(path.text().c_str(), &st) != 0) return lastError();
    if (!S_ISREG(st.st_mode)) return std::errc::invalid_argument;
    return int64_t{st.st_size};
}

Result<OpenedFile> openRegularForRead(const NativePath& path) {
    const std::string& text = path.text();
    if (text.empty() || text.find('\0') != std::string::npos) return std::errc::no_such_file_or_directory;
    // O_NONBLOCK keeps the open itself from waiting on a pipe; it changes nothing for files.
    FileHandle f(::open(text.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!f) return lastError();
    struct stat st {};
    if (::fstat(f.fd(), &st) != 0 || !S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? std::errc::is_a_directory : std::errc::invalid_argument;
    return OpenedFile{std::move(f), st.st_size};
}

Result<int64_t> readAt(const FileHandle& f, char* data, size_t n, int64_t offset) {
    for (;;) {
        ssize_t r = ::pread(f.fd(), data, n, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return lastError();
        return int64_t{r};
    }
}

}  // namespace platform
