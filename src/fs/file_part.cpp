#include "fs/file_part.h"

#include <algorithm>

#include "platform/file_io.h"
#include "platform/paths.h"
#include "util/base64.h"

std::string readFilePartBase64(const std::string& path, int64_t offset, int64_t length) {
    if (offset < 0 || length <= 0) return "";
    auto native = platform::toNativePath(path);
    if (!native) return "";
    auto opened = platform::openRegularForRead(*native);
    if (!opened) return "";
    std::string bytes;
    const int64_t want = std::min({length, kMaxFilePartBytes, std::max<int64_t>(0, opened->size - offset)});
    bytes.resize(static_cast<size_t>(want));
    int64_t got = 0;
    bool failed = false;
    while (got < want) {
        auto n = platform::readAt(opened->handle, bytes.data() + got, static_cast<size_t>(want - got), offset + got);
        if (!n) {
            failed = true;
            break;
        }
        if (*n == 0) break;
        got += *n;
    }
    if (failed) return "";
    bytes.resize(static_cast<size_t>(got));
    return util::base64Encode(bytes);
}
