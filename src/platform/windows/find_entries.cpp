#include "platform/windows/find_entries.h"

#include "platform/paths.h"
#include "platform/windows/handle.h"
#include "platform/windows/text_wide.h"
#include "platform/windows/win_error.h"

namespace platform::win {
namespace {

constexpr uint32_t kReportedBits =
    kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrDirectory | kAttrArchive | kAttrReparsePoint;

FileInfo describe(DWORD attributes, DWORD reparseTag, DWORD sizeHigh, DWORD sizeLow, const FILETIME& written) {
    FileInfo f;
    f.attributes = attributes & kReportedBits;
    // The program's reparse bit means a link; a reparse point that is the item itself is plain.
    if (entryTypeOf(attributes, reparseTag) != ItemType::Link) f.attributes &= ~kAttrReparsePoint;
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
    FindHandle h(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &d, FindExSearchNameMatch, nullptr,
                                  FIND_FIRST_EX_LARGE_FETCH));
    if (!h) {
        DWORD e = GetLastError();
        // An empty drive root has no entries at all, not even "." and "..".
        return e == ERROR_FILE_NOT_FOUND ? std::error_code() : errorOf(e);
    }
    do {
        const wchar_t* n = d.cFileName;
        if (n[0] == L'.' && (n[1] == 0 || (n[1] == L'.' && n[2] == 0))) continue;
        each(d);
    } while (FindNextFileW(h.get(), &d));
    DWORD e = GetLastError();
    return e == ERROR_NO_MORE_FILES ? std::error_code() : errorOf(e);
}

ItemType entryTypeOf(DWORD attributes, DWORD reparseTag) {
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && isLinkTag(reparseTag)) return ItemType::Link;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? ItemType::Folder : ItemType::File;
}

FileInfo fileInfoOf(const WIN32_FIND_DATAW& d) {
    // The reparse tag of a reparse point is in dwReserved0.
    return describe(d.dwFileAttributes, d.dwReserved0, d.nFileSizeHigh, d.nFileSizeLow, d.ftLastWriteTime);
}

FileInfo fileInfoOf(const BY_HANDLE_FILE_INFORMATION& info, DWORD reparseTag) {
    return describe(info.dwFileAttributes, reparseTag, info.nFileSizeHigh, info.nFileSizeLow, info.ftLastWriteTime);
}

FileInfo fileInfoOf(const BY_HANDLE_FILE_INFORMATION& info) { return fileInfoOf(info, 0); }

}  // namespace platform::win
