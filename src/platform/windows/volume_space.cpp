#include "platform/volume_space.h"

#include <windows.h>

#include "platform/paths.h"
#include "platform/windows/text_wide.h"
#include "platform/windows/win_error.h"

namespace platform {

// Asked of the root of the volume holding the path, which may be a file or a folder inside it; for
// a network path the share's root ("\\server\share\"), which GetDiskFreeSpaceExW takes as it is.
Result<VolumeSpace> volumeSpace(const NativePath& nativePath) {
    if (nativePath.empty()) return std::errc::no_such_file_or_directory;
    std::wstring root;
    if (size_t share = uncRootLength(nativePath.text())) {
        root = win::widen(nativePath.text().substr(0, share)) + L"\\";
    } else {
        std::wstring path = win::systemPath(nativePath.text());
        root.assign(path.size() + 2, L'\0');
        if (!GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size()))) return win::lastWinError();
    }
    ULARGE_INTEGER available{}, total{}, free{};
    if (!GetDiskFreeSpaceExW(root.c_str(), &available, &total, &free)) return win::lastWinError();
    return VolumeSpace{total.QuadPart, free.QuadPart, available.QuadPart};
}

}  // namespace platform
