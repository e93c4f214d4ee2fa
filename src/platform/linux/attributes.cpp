#include "platform/attributes.h"

#include "platform/linux/file_status.h"

namespace platform {

Result<FileInfo> fileInfo(const NativePath& path, FollowLinks follow) {
    const std::string& nativePath = path.text();
    struct stat st;
    if (nativePath.empty()) return std::errc::no_such_file_or_directory;
    if ((follow == FollowLinks::Yes ? stat(nativePath.c_str(), &st) : lstat(nativePath.c_str(), &st)) != 0)
        return lastError();
    std::string_view p = nativePath;
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    auto slash = p.rfind('/');
    FileInfo out = fileInfoOf(slash == std::string_view::npos ? p : p.substr(slash + 1), st);
    struct stat target;
    if (S_ISLNK(st.st_mode) && stat(nativePath.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
        describeAsFolderLink(out);
    return out;
}

}  // namespace platform
