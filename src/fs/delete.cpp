#include "fs/delete.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "fs/path_parts.h"
#include "fs/protected_paths.h"
#include "platform/fs_path.h"
#include "platform/trash.h"
#include "util/json.h"

namespace {

bool trashOne(const std::string& path) {
    std::string native = nativePath(path);
    return !native.empty() && platform::moveToTrash(native);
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
        std::string native = nativePath(p);
        if (native.empty()) continue;
        std::error_code ec;
        std::filesystem::remove_all(platform::fsPath(native), ec);
        if (!ec) ++count;
    }
    return count;
}

}  // namespace

int64_t deletePaths(const std::string& pathsJson, bool permanent, const util::Emitter& e, const Relist& relist,
                    const std::function<void(const std::string& path)>& forget) {
    util::Json list = util::parseJson(pathsJson);
    if (!list.is_array() || list.empty() ||
        !std::all_of(list.begin(), list.end(), [](const util::Json& j) { return j.is_string(); }))
        return 0;
    std::vector<std::string> paths;
    for (const auto& j : list) {
        std::string p = j.get<std::string>();
        if (isProtectedFolder(p)) util::emit(e, "error_toast", protectedFolderMessage("delete", p));
        else paths.push_back(std::move(p));
    }
    int64_t count = permanent ? removeForever(paths) : recycle(paths);
    if (count > 0 && forget)
        for (const auto& p : paths) forget(p);
    relist(parentFolder(list.front().get<std::string>()));
    return count;
}

bool emptyRecycleBin() { return platform::emptyTrash(); }
