#include "fs/recycle_bin.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "fs/paste_names.h"
#include "fs/path_parts.h"
#include "platform/paths.h"
#include "platform/trash.h"
#include "util/json.h"

namespace {

constexpr int kMaxKeepBoth = 10000;

namespace fs = std::filesystem;

bool taken(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Moves the item to its original place, or beside it under a "Keep both" name.
int restoreOne(const platform::TrashItem& item) {
    const fs::path original(item.originalPath);
    int err = EEXIST;
    for (int n = -1; err == EEXIST && n < kMaxKeepBoth; ++n) {
        fs::path target = n < 0 ? original : original.parent_path() / keepBothName(item.name, item.isDir, n);
        if (taken(target)) continue;
        err = platform::restoreTrashItem(item.id, target.string());  // EEXIST when taken meanwhile
    }
    return err;
}

}  // namespace

std::string listRecycleBin() {
    std::string out = "[";
    for (const auto& item : platform::listTrashItems()) {
        std::string originalPath = platform::toWindows(item.originalPath);
        std::string id = platform::toWindows(item.id);
        if (originalPath.empty() || id.empty()) continue;
        if (out.size() > 1) out += ',';
        out += "{\"id\":";
        util::appendJsonString(out, id);
        out += ",\"name\":";
        util::appendJsonString(out, item.name);
        out += ",\"original_path\":";
        util::appendJsonString(out, originalPath);
        out += ",\"deleted\":";
        util::appendJsonInt(out, item.deletedAt);
        out += ",\"size\":";
        util::appendJsonInt(out, item.size);
        out += ",\"is_dir\":";
        out += item.isDir ? "true" : "false";
        out += '}';
    }
    return out + "]";
}

std::string restoreConflicts(const std::vector<std::string>& ids) {
    util::Json out = util::Json::array();
    for (const auto& id : ids) {
        platform::TrashItem item;
        std::string native = nativePath(id);
        if (native.empty() || !platform::findTrashItem(native, item)) continue;
        struct stat target {}, source {};
        if (::lstat(item.originalPath.c_str(), &target) != 0 || ::lstat(item.id.c_str(), &source) != 0) continue;
        util::Json c = util::Json::object();
        c["source"] = id;
        c["name"] = item.name;
        c["is_dir"] = item.isDir;
        c["size"] = item.isDir ? int64_t{0} : item.size;
        c["modified"] = static_cast<int64_t>(source.st_mtime);
        c["target_is_dir"] = S_ISDIR(target.st_mode);
        c["target_size"] = S_ISDIR(target.st_mode) ? int64_t{0} : static_cast<int64_t>(target.st_size);
        c["target_modified"] = static_cast<int64_t>(target.st_mtime);
        out.push_back(std::move(c));
    }
    return util::dumpJson(out);
}

int64_t restoreFromRecycleBin(const std::vector<std::string>& ids, const std::string& decisionsJson,
                              const util::Emitter& e) {
    util::Json decisions = util::parseJson(decisionsJson);
    if (!decisions.is_object()) return 0;
    int64_t count = 0;
    for (const auto& id : ids) {
        platform::TrashItem item;
        std::string native = nativePath(id);
        if (native.empty() || !platform::findTrashItem(native, item)) continue;
        auto d = decisions.find(id);
        std::string decision = d != decisions.end() && d->is_string() ? d->get<std::string>() : "keep_both";
        if (taken(item.originalPath)) {
            if (decision == "skip") continue;
            if (decision == "replace" && !platform::moveToTrash(item.originalPath)) {
                util::emit(e, util::Signal::ErrorToast, "Could not restore " + item.name + ": the item in its place could not be moved to the Recycle Bin");
                continue;
            }
        }
        if (restoreOne(item) == 0) ++count;
        else util::emit(e, util::Signal::ErrorToast, "Could not restore " + item.name);
    }
    return count;
}

int64_t deleteFromRecycleBin(const std::vector<std::string>& ids) {
    int64_t count = 0;
    for (const auto& id : ids) {
        std::string native = nativePath(id);
        if (!native.empty() && platform::deleteTrashItem(native)) ++count;
    }
    return count;
}
