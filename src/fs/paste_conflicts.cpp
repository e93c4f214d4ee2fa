#include <map>

#include "fs/paste.h"
#include "fs/paste_item.h"
#include "util/json.h"

namespace {

void describe(util::Json& out, const char* prefix, const platform::ItemStatus& st) {
    out[std::string(prefix) + "is_dir"] = isFolder(st);
    out[std::string(prefix) + "size"] = isFolder(st) ? int64_t{0} : st.size;
    out[std::string(prefix) + "modified"] = st.mtime;
}

}  // namespace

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
        util::Json c = util::Json::object();
        c["source"] = source;
        c["name"] = it.name;
        describe(c, "", it.src);
        describe(c, "target_", target);
        out.push_back(std::move(c));
    }
    return util::dumpJson(out);
}
