#pragma once
// Win32 error codes as the portable errors that callers compare with std::errc.
#include <system_error>

#include "platform/result.h"

namespace platform::win {

// The error code of a Win32 error: the std::errc it stands for where there is one (so that
// `r.error() == std::errc::file_exists` holds on every system), else the code itself.
std::error_code errorOf(unsigned long win32Error);
// The error GetLastError() holds now.
std::error_code lastWinError();
// Success, or the last Win32 error when `succeeded` is false.
inline Status winStatus(bool succeeded) { return succeeded ? Status() : Status(lastWinError()); }

// Success for a COM result that succeeded, else its error: a Win32 error wrapped in it (E_INVALIDARG,
// E_OUTOFMEMORY, a cancel) as errorOf gives it, E_NOTIMPL as not_supported.
Status hresultStatus(long hr);

// The system's message for a Win32 error, one line.
std::string winMessage(unsigned long win32Error);

}  // namespace platform::win
