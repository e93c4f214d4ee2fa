#include "platform/volume_space.h"

#include <sys/statvfs.h>

namespace platform {

VolumeSpace volumeSpace(const std::string& nativePath) {
    struct statvfs v;
    if (nativePath.empty() || statvfs(nativePath.c_str(), &v) != 0) return {};
    return {static_cast<uint64_t>(v.f_blocks) * v.f_frsize, static_cast<uint64_t>(v.f_bfree) * v.f_frsize,
            static_cast<uint64_t>(v.f_bavail) * v.f_frsize};
}

}  // namespace platform
