#include "platform/item_status.h"

#include <windows.h>

#include "platform/paths.h"
#include "platform/windows/find_entries.h"
#include "platform/windows/handle.h"
#include "platform/windows/item_record.h"
#include "platform/windows/text_wide.h"
#include "platform/windows/win_error.h"

namespace platform {

Result<ItemStatus> itemStatus(const NativePath& path, FollowLinks follow) {
    auto r = win::readItemRecord(path.text(), follow == FollowLinks::Yes);
    if (!r) return r.error();
    const BY_HANDLE_FILE_INFORMATION& info = r->info;
    ItemStatus s;
    ItemType kind = win::entryTypeOf(info.dwFileAttributes, r->reparseTag);
    if (kind == ItemType::Link && follow == FollowLinks::No) s.type = ItemType::Link;
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) s.type = ItemType::Folder;
    else s.type = r->onDisk ? ItemType::File : ItemType::Other;
    s.size = static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    if (s.type == ItemType::Folder) s.size = 0;
    s.mtime = win::unixSeconds(info.ftLastWriteTime);
    s.id = r->id;
    return s;
}

namespace {
int64_t fileTimeUnits(const FILETIME& t) {
    return static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}
}  // namespace

// NTFS moves a folder's last write time whenever an entry is created, removed or renamed in it.
Result<FolderStamp> folderStamp(const NativePath& folder) {
    auto r = win::readItemRecord(folder.text(), true);
    if (!r) return r.error();
    if (!(r->info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return std::errc::not_a_directory;
    FolderStamp s;
    constexpr int64_t kUnitsTo1970 = 116444736000000000;  // 100 ns units from 1601 to 1970
    s.writeTime = (fileTimeUnits(r->info.ftLastWriteTime) - kUnitsTo1970) * 100;
    s.changeTime = fileTimeUnits(r->info.ftCreationTime);
    s.id = r->id;
    return s;
}

Result<NativePath> realPath(const NativePath& path) {
    if (path.empty()) return std::errc::no_such_file_or_directory;
    win::Handle h = win::openForStatus(path.text(), true);
    if (!h) return win::lastWinError();
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetFinalPathNameByHandleW(h.get(), buf.data(), static_cast<DWORD>(buf.size()),
                                            FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) return win::lastWinError();
        if (n < buf.size()) {
            buf.resize(n);
            break;
        }
        buf.resize(n + 1);
    }
    // The system answers in the long form ("\\?\C:\a"); the program keeps the short one.
    return NativePath::fromSystem(toWindows(win::narrow(buf)));
}

}  // namespace platform
