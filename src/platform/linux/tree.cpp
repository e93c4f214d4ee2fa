#include "platform/tree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>

#include "platform/folder_scan.h"
#include "platform/fs_path.h"
#include "platform/item_status.h"
#include "platform/tree_walk.h"

namespace platform {
namespace {

// lstat's view: a symbolic link is a leaf whatever it points to.
walk::Entry entryOf(std::string name, ItemType type, int64_t size) {
    walk::Entry e;
    e.name = std::move(name);
    e.enter = type == ItemType::Folder;
    e.bytes = type == ItemType::File && size > 0 ? static_cast<uint64_t>(size) : 0;
    return e;
}

walk::System linuxTree() {
    walk::System sys;
    sys.describe = [](const NativePath& path) -> Result<walk::Entry> {
        auto st = itemStatus(path, FollowLinks::No);
        if (!st) return st.error();
        return entryOf(path.name(), st->type, st->size);
    };
    sys.scan = [](const NativePath& folder, bool sizes, std::vector<walk::Entry>& out) -> std::error_code {
        auto entries = folderEntries(folder);
        if (!entries) return entries.error();
        for (auto& e : *entries) {
            int64_t size = 0;
            if (sizes && e.type == ItemType::File) {
                auto st = itemStatus(folder / e.name, FollowLinks::No);
                if (st) size = st->size;
            }
            out.push_back(entryOf(std::move(e.name), e.type, size));
        }
        return {};
    };
    sys.remove = [](const NativePath& path, const walk::Entry& e) {
        return statusOf((e.enter ? ::rmdir(path.text().c_str()) : ::unlink(path.text().c_str())) == 0);
    };
    return sys;
}

}  // namespace

Status createFolders(const NativePath& folder) {
    std::error_code ec;
    std::filesystem::create_directories(fsPath(folder.text()), ec);
    return ec ? Status(ec) : Status();
}

Status createFolder(const NativePath& folder) {
    if (::mkdir(folder.text().c_str(), 0777) != 0) return std::error_code(errno, std::generic_category());
    return {};
}

TreeCount countTree(const NativePath& root, const std::function<bool()>& stop) {
    return walk::countTree(linuxTree(), root, stop);
}

Status removeTree(const NativePath& root, const RemoveHooks& hooks) {
    return walk::removeTree(linuxTree(), root, hooks);
}

}  // namespace platform
