#include "platform/item_status.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

namespace platform {

Result<ItemStatus> itemStatus(const NativePath& path, FollowLinks follow) {
    struct stat st;
    const char* p = path.text().c_str();
    int rc = follow == FollowLinks::Yes ? ::stat(p, &st) : ::lstat(p, &st);
    if (rc != 0) return lastError();
    ItemStatus s;
    s.type = S_ISREG(st.st_mode)   ? ItemType::File
             : S_ISDIR(st.st_mode) ? ItemType::Folder
             : S_ISLNK(st.st_mode) ? ItemType::Link
                                   : ItemType::Other;
    s.size = static_cast<int64_t>(st.st_size);
    s.mtime = static_cast<int64_t>(st.st_mtim.tv_sec);
    s.id = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), 0, true};
    return s;
}

Result<FolderStamp> folderStamp(const NativePath& folder) {
    struct stat st;
    if (::stat(folder.text().c_str(), &st) != 0) return lastError();
    if (!S_ISDIR(st.st_mode)) return std::errc::not_a_directory;
    FolderStamp s;
    s.writeTime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changeTime = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    s.id = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), 0, true};
    return s;
}

Result<NativePath> realPath(const NativePath& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.text().c_str(), nullptr), &std::free);
    if (!real) return lastError();
    return NativePath::fromSystem(real.get());
}

}  // namespace platform
