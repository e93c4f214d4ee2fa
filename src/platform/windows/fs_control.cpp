#include "platform/windows/fs_control.h"

#include <winioctl.h>

namespace platform::win {

FsControlFn fsControlHook = nullptr;

BOOL fsControl(HANDLE file, DWORD code, const void* in, DWORD inSize) {
    if (fsControlHook) return fsControlHook(file, code, in, inSize);
    DWORD returned = 0;
    return DeviceIoControl(file, code, const_cast<void*>(in), inSize, nullptr, 0, &returned, nullptr);
}

BOOL setSparse(HANDLE file) {
    FILE_SET_SPARSE_BUFFER sparse{};
    sparse.SetSparse = TRUE;
    return fsControl(file, FSCTL_SET_SPARSE, &sparse, sizeof sparse);
}

}  // namespace platform::win
