#include "platform/windows/find_entries.h"

#include "platform/paths.h"
#include "platform/windows/handle.h"
#include "platform/windows/text_wide.h"
#include "platform/windows/win_error.h"

namespace platform::win {
namespace {

constexpr uint32_t kReportedBits =
    kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrDirectory | kAttrArchive | kAttrReparsePoint;

FileInfo describe(DWORD attributes, DWORD sizeHigh, DWORD sizeLow, const FILETIME& written) {
    FileInfo f;
    f.attributes = attributes & kReportedBits;
    f.isDir = attributes & FILE_ATTRIBUTE_DIRECTORY;
    f.size = f.isDir ? 0 : static_cast<int64_t>((static_cast<uint64_t>(sizeHigh) << 32) | sizeLow);
    f.mtime = unixSeconds(written);
    return f;
}

}  // namespace

std::error_code forEachEntry(std::string_view nativeFolder, const std::function<void(const WIN32_FIND_DATAW&)>& each) {
    if (nativeFolder.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
    std::wstring pattern = systemPath(joinNative(nativeFolder, "*"));
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &d, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        // An empty drive root has no entries at all, not even "." and "..".
        return e == ERROR_FILE_NOT_FOUND ? std::error_code() : errorOf(e);
    }
    do {
        const wchar_t* n = d.cFileName;
        if (n[0] == L'.' && (n[1] == 0 || (n[1] == L'.' && n[2] == 0))) continue;
        each(d);
    } while (FindNextFileW(h, &d));
    DWORD e = GetLastError();
    FindClose(h);
    return e == ERROR_NO_MORE_FILES ? std::error_code() : errorOf(e);
}

FileInfo fileInfoOf(const WIN32_FIND_DATAW& d) {
    return describe(d.dwFileAttributes, d.nFileSizeHigh, d.nFileSizeLow, d.ftLastWriteTime);
}

FileInfo fileInfoOf(const BY_HANDLE_FILE_INFORMATION& info) {
    return describe(info.dwFileAttributes, info.nFileSizeHigh, info.nFileSizeLow, info.ftLastWriteTime);
}

}  // namespace platform::win
