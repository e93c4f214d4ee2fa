#include "platform/item_status.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

namespace platform {

Result<ItemStatus> itemStatus(const std::string& nativePath, FollowLinks follow) {
    struct stat st;
    int rc = follow == FollowLinks::Yes ? ::stat(nativePath.c_str(), &st) : ::lstat(nativePath.c_str(), &st);
    if (rc != 0) return lastError();
    ItemStatus s;
    s.type = S_ISREG(st.st_mode)   ? ItemType::File
             : S_ISDIR(st.st_mode) ? ItemType::Folder
             : S_ISLNK(st.st_mode) ? ItemType::Link
                                   : ItemType::Other;
    s.size = static_cast<int64_t>(st.st_size);
    s.mtime = static_cast<int64_t>(st.st_mtim.tv_sec);
    s.id = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    return s;
}

Result<std::string> realPath(const std::string& nativePath) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(nativePath.c_str(), nullptr), &std::free);
    if (!real) return lastError();
    return std::string(real.get());
}

}  // namespace platform
