#include <map>

#include "fs/conflict_record.h"
#include "fs/paste.h"
#include "fs/paste_item.h"
#include "util/json.h"

ConflictSide sideOf(const platform::ItemStatus& st) {
    return {isFolder(st), isFolder(st) ? int64_t{0} : st.size, st.mtime};
}

void addConflict(util::Json& list, const std::string& source, const std::string& name, const ConflictSide& item,
                 const ConflictSide& target) {
    util::Json c = util::Json::object();
    c["source"] = source;
    c["name"] = name;
    c["is_dir"] = item.isDir;
    c["size"] = item.isDir ? int64_t{0} : item.size;
    c["modified"] = item.modified;
    c["target_is_dir"] = target.isDir;
    c["target_size"] = target.isDir ? int64_t{0} : target.size;
    c["target_modified"] = target.modified;
    list.push_back(std::move(c));
}

std::string pasteConflicts(const std::vector<std::string>& sources, const std::string& destination) {
    util::Json out = util::Json::array();
    std::map<std::string, platform::ItemStatus> earlier;  // names the list itself takes, first taker
    for (const auto& source : sources) {
        PasteItem it;
        if (!preparePasteItem(source, destination, it) || it.besideItself) continue;
        platform::ItemStatus target;
        auto status = platform::itemStatus(it.to, platform::FollowLinks::No);
        bool taken = status.ok();
        if (taken) target = *status;
        if (!taken) {
            auto e = earlier.find(it.name);
            if (e != earlier.end()) {
                taken = true;
                target = e->second;
            }
        }
        earlier.emplace(it.name, it.src);
        if (!taken) continue;
        addConflict(out, source, it.name, sideOf(it.src), sideOf(target));
    }
    return util::dumpJson(out);
}
