#include "platform/attributes.h"

#include "platform/windows/find_entries.h"
#include "platform/windows/handle.h"
#include "platform/windows/win_error.h"

namespace platform {

// Described as a listing describes the entry: a link as itself (a directory link as a folder that
// is a reparse point), or with FollowLinks::Yes what it points to.
Result<FileInfo> fileInfo(const NativePath& path, FollowLinks follow) {
    const std::string& nativePath = path.text();
    if (nativePath.empty()) return std::errc::no_such_file_or_directory;
    win::Handle h = win::openForStatus(nativePath, follow == FollowLinks::Yes);
    if (!h) return win::lastWinError();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h.get(), &info)) return win::lastWinError();
    FileInfo f = win::fileInfoOf(info);
    if (follow == FollowLinks::No && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) f.size = 0;
    return f;
}

}  // namespace platform
