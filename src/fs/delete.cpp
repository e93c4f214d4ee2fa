#include "fs/delete.h"

#include <vector>

#include "fs/path_parts.h"
#include "fs/protected_paths.h"
#include "platform/paths.h"
#include "platform/trash.h"
#include "platform/tree.h"

namespace {

bool trashOne(const std::string& path) {
    auto native = platform::toNativePath(path);
    return native && platform::moveToTrash(*native);
}

int64_t recycle(const std::vector<std::string>& paths) {
    std::vector<const std::string*> refused;
    for (const auto& p : paths)
        if (!trashOne(p)) refused.push_back(&p);
    int64_t count = static_cast<int64_t>(paths.size() - refused.size());
    for (const auto* p : refused)
        if (trashOne(*p)) ++count;
    return count;
}

int64_t removeForever(const std::vector<std::string>& paths) {
    int64_t count = 0;
    for (const auto& p : paths) {
        auto native = platform::toNativePath(p);
        if (!native) continue;
        if (platform::removeTree(*native)) ++count;
    }
    return count;
}

}  // namespace

int64_t deletePaths(const std::vector<std::string>& given, bool permanent, const util::Emitter& e, const Relist& relist,
                    const std::function<void(const std::string& path)>& forget) {
    if (given.empty()) return 0;
    std::vector<std::string> paths;
    for (const auto& p : given) {
        if (isProtectedFolder(p)) util::emit(e, util::Signal::ErrorToast, protectedFolderMessage("delete", p));
        else paths.push_back(p);
    }
    int64_t count = permanent ? removeForever(paths) : recycle(paths);
    if (count > 0 && forget)
        for (const auto& p : paths) forget(p);
    relist(parentFolder(given.front()));
    return count;
}

bool emptyRecycleBin() { return platform::emptyTrash().ok(); }
