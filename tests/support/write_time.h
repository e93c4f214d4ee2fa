#pragma once
// Sets an item's last-write time, folders included, in whole seconds since 1970 (through a link
// to its target).
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
// The C runtime's utime, which std::filesystem uses on Windows, opens no folder.
#include <windows.h>

inline std::error_code setWriteTime(const std::filesystem::path& p, int64_t unixSeconds) {
    HANDLE h = CreateFileW(p.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {static_cast<int>(GetLastError()), std::system_category()};
    // FILETIME counts 100 ns steps from 1601-01-01 UTC.
    const uint64_t ticks = static_cast<uint64_t>(unixSeconds + 11644473600LL) * 10000000ULL;
    const FILETIME t{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    std::error_code ec;
    if (!SetFileTime(h, nullptr, nullptr, &t)) ec = {static_cast<int>(GetLastError()), std::system_category()};
    CloseHandle(h);
    return ec;
}
#else
#include <fcntl.h>
#include <sys/stat.h>

// utimensat takes any time a file system can hold; std::filesystem's clock overflows far sooner.
inline std::error_code setWriteTime(const std::filesystem::path& p, int64_t unixSeconds) {
    const timespec t[2] = {{unixSeconds, 0}, {unixSeconds, 0}};
    if (utimensat(AT_FDCWD, p.c_str(), t, 0) != 0) return {errno, std::generic_category()};
    return {};
}
#endif
