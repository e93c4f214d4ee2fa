#include "fs/delete.h"

#include <vector>

#include "fs/path_parts.h"
#include "fs/protected_paths.h"
#include "platform/paths.h"
#include "platform/trash.h"
#include "platform/tree.h"
#include "util/notices.h"

namespace {

// One trash operation for the whole list; the items it refused are tried once more, together.
int64_t recycle(const std::vector<std::string>& paths) {
    std::vector<platform::NativePath> natives;
    for (const auto& p : paths)
        if (auto native = platform::toNativePath(p)) natives.push_back(std::move(*native));
    std::vector<platform::NativePath> refused;
    int64_t count = 0;
    auto outcome = platform::moveAllToTrash(natives);
    for (size_t i = 0; i < natives.size(); ++i) {
        if (outcome[i]) ++count;
        else refused.push_back(natives[i]);
    }
    for (const auto& again : platform::moveAllToTrash(refused))
        if (again) ++count;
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
        if (isProtectedFolder(p)) util::tell(e, util::Notice::ProtectedFromDelete, {p});
        else paths.push_back(p);
    }
    int64_t count = permanent ? removeForever(paths) : recycle(paths);
    if (count > 0 && forget)
        for (const auto& p : paths) forget(p);
    relist(parentFolder(given.front()));
    return count;
}

bool emptyRecycleBin() { return platform::emptyTrash().ok(); }
