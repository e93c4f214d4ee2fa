#include "platform/temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_handle.h"


namespace platform {

Result<NativePath> writeTempFile(const NativePath& dir, std::string_view pattern, std::string_view bytes) {
    if (pattern.find('*') == std::string_view::npos) return std::errc::invalid_argument;
    for (int attempt = 0; attempt < 100; ++attempt) {
        NativePath path = *tempFileCandidate(dir, pattern);
        FileHandle fd(::open(path.text().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!fd) {
            if (errno == EEXIST) continue;
            return lastError();
        }
        size_t off = 0;
        while (off < bytes.size()) {
            ssize_t n = ::write(fd.fd(), bytes.data() + off, bytes.size() - off);
            if (n <= 0) break;  // a failed write is ignored
            off += static_cast<size_t>(n);
        }
        return path;
    }
    return std::errc::file_exists;
}

}  // namespace platform
