#include "platform/attributes.h"

#include "platform/linux/file_status.h"

namespace platform {

bool fileInfo(const std::string& nativePath, FileInfo& out, bool followLinks) {
    struct stat st;
    if (nativePath.empty()) return false;
    if ((followLinks ? stat(nativePath.c_str(), &st) : lstat(nativePath.c_str(), &st)) != 0) return false;
    std::string_view p = nativePath;
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    auto slash = p.rfind('/');
    out = fileInfoOf(slash == std::string_view::npos ? p : p.substr(slash + 1), st);
    struct stat target;
    if (S_ISLNK(st.st_mode) && stat(nativePath.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
        describeAsFolderLink(out);
    return true;
}

}  // namespace platform
