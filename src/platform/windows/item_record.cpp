#include "platform/windows/item_record.h"

#include <cstring>

#include "platform/paths.h"
#include "platform/windows/handle.h"
#include "platform/windows/text_wide.h"
#include "platform/windows/win_error.h"

namespace platform::win {
namespace {

thread_local DWORD injectedError = 0;
thread_local int injectedCount = 0;

Handle openItem(std::string_view nativePath, bool followLinks) {
    if (injectedCount > 0) {
        --injectedCount;
        SetLastError(injectedError);
        return Handle();
    }
    return openForStatus(nativePath, followLinks);
}

uint64_t halves(DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; }

// The item's own entry, as its folder's listing gives it: FindFirstFileExW of its exact name.
Result<ItemRecord> recordFromEntry(std::string_view nativePath) {
    // A name with wildcards would be a pattern for other entries; a root has no entry of its own.
    const std::string name = nativeNameOf(nativePath);
    if (name.empty() || name.find_first_of("*?") != std::string::npos) return std::errc::invalid_argument;
    WIN32_FIND_DATAW d;
    FindHandle h(FindFirstFileExW(systemPath(nativePath).c_str(), FindExInfoBasic, &d, FindExSearchNameMatch,
                                  nullptr, 0));
    if (!h) return lastWinError();
    ItemRecord r;
    r.info.dwFileAttributes = d.dwFileAttributes;
    r.info.ftCreationTime = d.ftCreationTime;
    r.info.ftLastAccessTime = d.ftLastAccessTime;
    r.info.ftLastWriteTime = d.ftLastWriteTime;
    r.info.nFileSizeHigh = d.nFileSizeHigh;
    r.info.nFileSizeLow = d.nFileSizeLow;
    r.info.nNumberOfLinks = 1;
    if (d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) r.reparseTag = d.dwReserved0;
    r.fromEntry = true;
    return r;
}

}  // namespace

bool entryStandsInFor(DWORD openError) {
    return openError == ERROR_SHARING_VIOLATION || openError == ERROR_ACCESS_DENIED;
}

FileId fileIdOf(const FILE_ID_INFO& id) {
    uint64_t low = 0, high = 0;
    static_assert(sizeof id.FileId.Identifier == 16);
    std::memcpy(&low, id.FileId.Identifier, 8);
    std::memcpy(&high, id.FileId.Identifier + 8, 8);
    return FileId{id.VolumeSerialNumber, low, high, true};
}

FileId fileIdOf(const BY_HANDLE_FILE_INFORMATION& info) {
    return FileId{info.dwVolumeSerialNumber, halves(info.nFileIndexHigh, info.nFileIndexLow), 0, true};
}

FileId fileIdOf(HANDLE h, const BY_HANDLE_FILE_INFORMATION& info) {
    // 128-bit ids where the file system has them (ReFS); the 64-bit index otherwise.
    FILE_ID_INFO id{};
    return GetFileInformationByHandleEx(h, FileIdInfo, &id, sizeof id) ? fileIdOf(id) : fileIdOf(info);
}

Result<ItemRecord> readItemRecord(std::string_view nativePath, bool followLinks) {
    if (nativePath.empty()) return std::errc::no_such_file_or_directory;
    Handle h = openItem(nativePath, followLinks);
    if (!h) {
        DWORD failed = GetLastError();
        if (!entryStandsInFor(failed)) return errorOf(failed);
        auto entry = recordFromEntry(nativePath);
        // The entry describes a link as itself: it cannot stand in for what the link points to.
        if (!entry || (followLinks && (entry->info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                       isLinkTag(entry->reparseTag)))
            return errorOf(failed);
        return entry;
    }
    ItemRecord r;
    if (!GetFileInformationByHandle(h.get(), &r.info)) return lastWinError();
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if ((r.info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
        GetFileInformationByHandleEx(h.get(), FileAttributeTagInfo, &tag, sizeof tag))
        r.reparseTag = tag.ReparseTag;
    r.id = fileIdOf(h.get(), r.info);
    r.onDisk = GetFileType(h.get()) == FILE_TYPE_DISK;
    return r;
}

void failItemOpens(DWORD error, int count) {
    injectedError = error;
    injectedCount = count;
}

}  // namespace platform::win
