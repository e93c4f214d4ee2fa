#pragma once
#include <cstdint>

#include "platform/native_path.h"
#include "platform/result.h"

namespace platform {

struct VolumeSpace {
    uint64_t total = 0;  // bytes
    uint64_t free = 0;   // all free bytes, not only those left to the user
    uint64_t available = 0;  // free bytes this user may fill (without the blocks kept for the system)
};

// Size of the volume holding the item.
Result<VolumeSpace> volumeSpace(const NativePath& path);

}  // namespace platform
