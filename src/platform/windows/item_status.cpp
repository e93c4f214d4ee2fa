#include "platform/item_status.h"

#include <windows.h>

#include "platform/paths.h"
#include "platform/windows/handle.h"
#include "platform/windows/text_wide.h"
#include "platform/windows/win_error.h"

namespace platform {

Result<ItemStatus> itemStatus(const NativePath& path, FollowLinks follow) {
    if (path.empty()) return std::errc::no_such_file_or_directory;
    win::Handle h = win::openForStatus(path.text(), follow == FollowLinks::Yes);
    if (!h) return win::lastWinError();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h.get(), &info)) return win::lastWinError();
    ItemStatus s;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    bool link = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                GetFileInformationByHandleEx(h.get(), FileAttributeTagInfo, &tag, sizeof tag) &&
                win::isLinkTag(tag.ReparseTag);
    if (link && follow == FollowLinks::No) s.type = ItemType::Link;
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) s.type = ItemType::Folder;
    else s.type = GetFileType(h.get()) == FILE_TYPE_DISK ? ItemType::File : ItemType::Other;
    s.size = static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    if (s.type == ItemType::Folder) s.size = 0;
    s.mtime = win::unixSeconds(info.ftLastWriteTime);
    s.id = {info.dwVolumeSerialNumber, (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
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
