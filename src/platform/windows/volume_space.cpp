#include "platform/volume_space.h"

#include <windows.h>

#include "platform/windows/text_wide.h"

namespace platform {

// Asked of the root of the volume holding the path, which may be a file or a folder inside it.
VolumeSpace volumeSpace(const std::string& nativePath) {
    if (nativePath.empty()) return {};
    std::wstring path = win::systemPath(nativePath);
    std::wstring root(path.size() + 2, L'\0');
    if (!GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size()))) return {};
    ULARGE_INTEGER available{}, total{}, free{};
    if (!GetDiskFreeSpaceExW(root.c_str(), &available, &total, &free)) return {};
    return {total.QuadPart, free.QuadPart, available.QuadPart};
}

}  // namespace platform
