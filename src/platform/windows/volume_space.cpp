#include "platform/volume_space.h"

#include <windows.h>

#include "platform/windows/text_wide.h"
#include "platform/windows/win_error.h"

namespace platform {

// Asked of the root of the volume holding the path, which may be a file or a folder inside it.
Result<VolumeSpace> volumeSpace(const NativePath& nativePath) {
    if (nativePath.empty()) return std::errc::no_such_file_or_directory;
    std::wstring path = win::systemPath(nativePath.text());
    std::wstring root(path.size() + 2, L'\0');
    if (!GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size()))) return win::lastWinError();
    ULARGE_INTEGER available{}, total{}, free{};
    if (!GetDiskFreeSpaceExW(root.c_str(), &available, &total, &free)) return win::lastWinError();
    return VolumeSpace{total.QuadPart, free.QuadPart, available.QuadPart};
}

}  // namespace platform
