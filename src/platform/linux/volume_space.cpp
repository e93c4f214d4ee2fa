#include "platform/volume_space.h"

#include <sys/statvfs.h>

namespace platform {

Result<VolumeSpace> volumeSpace(const NativePath& path) {
    struct statvfs v;
    if (path.empty()) return std::errc::no_such_file_or_directory;
    if (statvfs(path.text().c_str(), &v) != 0) return lastError();
    return VolumeSpace{static_cast<uint64_t>(v.f_blocks) * v.f_frsize, static_cast<uint64_t>(v.f_bfree) * v.f_frsize,
            static_cast<uint64_t>(v.f_bavail) * v.f_frsize};
}

}  // namespace platform
