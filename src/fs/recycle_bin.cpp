#include "fs/recycle_bin.h"

#include <algorithm>
#include <vector>

#include "fs/paste_names.h"
#include "fs/path_parts.h"
#include "platform/item_status.h"
#include "platform/paths.h"
#include "platform/trash.h"
#include "util/json.h"
#include "util/notices.h"

namespace {

constexpr int kMaxKeepBoth = 10000;

// Moves the item to its original place, or beside it under a "Keep both" name.
platform::Status restoreOne(const platform::TrashItem& item) {
    const platform::NativePath& original = item.originalPath;
    platform::Status done = std::errc::file_exists;
    for (int n = -1; done.error() == std::errc::file_exists && n < kMaxKeepBoth; ++n) {
        platform::NativePath target = n < 0 ? original : original.parent() / keepBothName(item.name, item.isDir, n);
        if (platform::itemExists(target, platform::FollowLinks::No)) continue;
        done = platform::restoreTrashItem(item.id, target);  // file_exists when taken meanwhile
    }
    return done;
}

// The trash item a page id names; nothing for any other path.
platform::Result<platform::TrashItem> trashItem(const std::string& id) {
    auto native = platform::toNativePath(id);
    if (!native) return std::errc::invalid_argument;
    return platform::findTrashItem(*native);
}

}  // namespace

bool watchRecycleBin(LiveFolder& live, const util::Emitter& e) {
    auto trashes = platform::userTrashFolders();
    if (trashes.empty()) {
        watchNativeFolderAs(live, e, platform::NativePath(), "");
        return false;
    }
    return watchNativeFolderAs(live, e, trashes.front() / "files", kRecycleBinFolder);
}

std::string listRecycleBin() {
    std::string out = "[";
    for (const auto& item : platform::listTrashItems()) {
        // An unknown location stays empty; the page says so.
        std::string originalPath = item.originalPath.empty() ? "" : platform::toWindows(item.originalPath);
        std::string id = platform::toWindows(item.id);
        if ((originalPath.empty() && !item.originalPath.empty()) || id.empty()) continue;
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
        auto found = trashItem(id);
        if (!found || found->originalPath.empty()) continue;
        const platform::TrashItem& item = *found;
        auto target = platform::itemStatus(item.originalPath, platform::FollowLinks::No);
        auto source = platform::itemStatus(item.id, platform::FollowLinks::No);
        if (!target || !source) continue;
        const bool targetIsDir = target->type == platform::ItemType::Folder;
        util::Json c = util::Json::object();
        c["source"] = id;
        c["name"] = item.name;
        c["is_dir"] = item.isDir;
        c["size"] = item.isDir ? int64_t{0} : item.size;
        c["modified"] = source->mtime;
        c["target_is_dir"] = targetIsDir;
        c["target_size"] = targetIsDir ? int64_t{0} : target->size;
        c["target_modified"] = target->mtime;
        out.push_back(std::move(c));
    }
    return util::dumpJson(out);
}

int64_t restoreFromRecycleBin(const std::vector<std::string>& ids, const PasteDecisions& decisions,
                              const util::Emitter& e) {
    int64_t count = 0;
    for (const auto& id : ids) {
        auto found = trashItem(id);
        if (!found) continue;
        const platform::TrashItem& item = *found;
        if (item.originalPath.empty()) {
            util::tell(e, util::Notice::RestoreFromUnknownPlace, {item.name});
            continue;
        }
        auto d = decisions.find(id);
        const PasteDecision decision = d != decisions.end() ? d->second : PasteDecision::KeepBoth;
        if (platform::itemExists(item.originalPath, platform::FollowLinks::No)) {
            if (decision == PasteDecision::Skip) continue;
            if (decision == PasteDecision::Replace && !platform::moveToTrash(item.originalPath)) {
                util::tell(e, util::Notice::RestorePlaceNotFreed, {item.name});
                continue;
            }
        }
        platform::Status done = restoreOne(item);
        if (done) ++count;
        else if (done.error() == std::errc::operation_not_permitted)
            util::tell(e, util::Notice::RestoreToOtherDrive, {item.name});
        else
            util::tell(e, util::Notice::RestoreFailed, {item.name});
    }
    return count;
}

int64_t deleteFromRecycleBin(const std::vector<std::string>& ids) {
    int64_t count = 0;
    for (const auto& id : ids) {
        auto native = platform::toNativePath(id);
        if (native && platform::deleteTrashItem(*native)) ++count;
    }
    return count;
}
