#include "platform/temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "platform/paths.h"

namespace platform {

Result<NativePath> writeTempFile(const NativePath& dir, std::string_view pattern, std::string_view bytes) {
    auto star = pattern.find('*');
    if (star == std::string_view::npos) return std::errc::invalid_argument;
    std::random_device rd;
    std::uniform_int_distribution<uint64_t> dist(0, 9999999999ULL);
    for (int attempt = 0; attempt < 100; ++attempt) {
        NativePath path = dir / (std::string(pattern.substr(0, star)) + std::to_string(dist(rd)) +
                                 std::string(pattern.substr(star + 1)));
        int fd = ::open(path.text().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return lastError();
        }
        size_t off = 0;
        while (off < bytes.size()) {
            ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
            if (n <= 0) break;  // a failed write is ignored
            off += static_cast<size_t>(n);
        }
        ::close(fd);
        return path;
    }
    return std::errc::file_exists;
}

}  // namespace platform
