#include "platform/windows/win_error.h"

#include <windows.h>

#include "platform/windows/text_wide.h"

namespace platform::win {

std::error_code errorOf(unsigned long e) {
    auto generic = [](std::errc c) { return std::make_error_code(c); };
    switch (e) {
        case ERROR_SUCCESS: return {};
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_MOD_NOT_FOUND: return generic(std::errc::no_such_file_or_directory);
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return generic(std::errc::file_exists);
        case ERROR_ACCESS_DENIED:
        case ERROR_PRIVILEGE_NOT_HELD:
        case ERROR_CURRENT_DIRECTORY: return generic(std::errc::permission_denied);
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_BUSY: return generic(std::errc::device_or_resource_busy);
        case ERROR_DIR_NOT_EMPTY: return generic(std::errc::directory_not_empty);
        case ERROR_DIRECTORY: return generic(std::errc::not_a_directory);
        case ERROR_NOT_SAME_DEVICE: return generic(std::errc::cross_device_link);
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return generic(std::errc::no_space_on_device);
        case ERROR_WRITE_PROTECT: return generic(std::errc::read_only_file_system);
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_INVALID_PARAMETER:
        case ERROR_INVALID_HANDLE: return generic(std::errc::invalid_argument);
        case ERROR_FILENAME_EXCED_RANGE: return generic(std::errc::filename_too_long);
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return generic(std::errc::not_enough_memory);
        case ERROR_CANCELLED:
        case ERROR_REQUEST_ABORTED:
        case ERROR_OPERATION_ABORTED: return generic(std::errc::operation_canceled);
        case ERROR_NOT_SUPPORTED:
        case ERROR_CALL_NOT_IMPLEMENTED: return generic(std::errc::not_supported);
        case ERROR_CANT_RESOLVE_FILENAME: return generic(std::errc::too_many_symbolic_link_levels);
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA: return generic(std::errc::broken_pipe);
        case ERROR_TIMEOUT:
        case WAIT_TIMEOUT: return generic(std::errc::timed_out);
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_CRC: return generic(std::errc::io_error);
        default: return {static_cast<int>(e), std::system_category()};
    }
}

std::error_code lastWinError() { return errorOf(GetLastError()); }

Status hresultStatus(long hr) {
    if (SUCCEEDED(hr)) return {};
    if (HRESULT_FACILITY(hr) == FACILITY_WIN32) return errorOf(HRESULT_CODE(hr));
    if (hr == E_NOTIMPL) return std::errc::not_supported;
    return std::error_code(static_cast<int>(hr), std::system_category());
}

std::string winMessage(unsigned long e) {
    wchar_t* text = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, e, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring w = n && text ? std::wstring(text, n) : std::wstring();
    if (text) LocalFree(text);
    while (!w.empty() && (w.back() == L'\n' || w.back() == L'\r' || w.back() == L' ' || w.back() == L'.')) w.pop_back();
    return w.empty() ? "Windows error " + std::to_string(e) : narrow(w);
}

}  // namespace platform::win
