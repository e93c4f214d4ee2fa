#pragma once
// File-system control codes sent to an open file (DeviceIoControl). Tests put a recorder in
// `fsControlHook` to see what reaches the system where the system under test ignores the code.
#include <windows.h>

namespace platform::win {

using FsControlFn = BOOL (*)(HANDLE file, DWORD code, const void* in, DWORD inSize);
// nullptr: the call goes to DeviceIoControl.
extern FsControlFn fsControlHook;

BOOL fsControl(HANDLE file, DWORD code, const void* in, DWORD inSize);

// Marks an open file sparse (FSCTL_SET_SPARSE): ranges never written take no room and read as
// zeros, and a write far into the file does not first zero-fill what lies before it.
BOOL setSparse(HANDLE file);

}  // namespace platform::win
