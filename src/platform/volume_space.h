#pragma once
#include <cstdint>
#include <string>

namespace platform {

struct VolumeSpace {
    uint64_t total = 0;  // bytes
    uint64_t free = 0;   // all free bytes, not only those left to the user
    uint64_t available = 0;  // free bytes this user may fill (without the blocks kept for the system)
};

// Size of the volume holding the native path; zeros when it cannot be queried.
VolumeSpace volumeSpace(const std::string& nativePath);

}  // namespace platform
