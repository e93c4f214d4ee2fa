// Whole-file and head reads, the same on every system: built on openRegularForRead and readAt.
#include <algorithm>
#include <string>

#include "platform/file_io.h"

namespace platform {

Result<std::string> readWholeFile(const NativePath& path, int64_t maxBytes) {
    auto opened = openRegularForRead(path);
    if (!opened) return opened.error();
    Result<std::string> out = std::errc::file_too_large;
    if (opened->size <= maxBytes) {
        std::string bytes(static_cast<size_t>(opened->size), '\0');
        int64_t got = 0;
        for (;;) {
            // One byte past the size seen at open tells a file that grew since.
            if (got == static_cast<int64_t>(bytes.size())) {
                if (got > maxBytes) break;
                bytes.resize(static_cast<size_t>(std::min<int64_t>(maxBytes + 1, std::max<int64_t>(got * 2, got + 4096))));
            }
            auto n = readAt(opened->handle, bytes.data() + got, bytes.size() - static_cast<size_t>(got), got);
            if (!n) {
                out = n.error();
                break;
            }
            if (*n == 0) {
                bytes.resize(static_cast<size_t>(got));
                out = std::move(bytes);
                break;
            }
            got += *n;
        }
    }
    return out;
}

Result<std::string> readFileHead(const NativePath& path, size_t n) {
    auto opened = openRegularForRead(path);
    if (!opened) return opened.error();
    std::string buf(n, '\0');
    auto got = readAt(opened->handle, buf.data(), n, 0);
    if (!got) return got.error();
    buf.resize(static_cast<size_t>(*got));
    return buf;
}

}  // namespace platform
