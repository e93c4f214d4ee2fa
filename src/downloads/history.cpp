#include "downloads/history.h"

#include <algorithm>

#include "platform/paths.h"
#include "settings/config.h"
#include "util/json_read.h"

std::string encodeHistory(const std::vector<HistItem>& items) {
    if (items.empty()) return "null";
    util::Json arr = util::Json::array();
    for (const auto& h : items) {
        util::Json o = util::Json::object();
        o["id"] = h.ID;
        o["name"] = h.Name;
        o["path"] = h.Path;
        o["date"] = h.Date;
        if (!h.URL.empty()) o["url"] = h.URL;
        if (h.Size > 0) o["size"] = h.Size;
        if (h.Verified) o["verified"] = true;
        arr.push_back(std::move(o));
    }
    return util::dumpJson(arr, 4);
}

std::vector<HistItem> decodeHistory(const std::string& text) {
    std::vector<HistItem> out;
    util::Json j = util::parseJson(text);
    if (!j.is_array()) return out;
    for (const auto& e : j) {
        if (!e.is_object()) continue;
        out.push_back({util::textMember(e, "id"), util::textMember(e, "name"), util::textMember(e, "path"),
                       util::textMember(e, "date"), util::trueMember(e, "verified"), util::textMember(e, "url"),
                       std::max<int64_t>(0, util::intMember(e, "size"))});
    }
    return out;
}

void loadHistory(Downloads& dl) {
    std::vector<HistItem> items;
    if (auto text = readStateFile(historyPath())) items = decodeHistory(*text);
    util::MutexLock lk(dl.dlMu);
    dl.history = std::move(items);
}

void writeInOrder(OrderedSave& save, uint64_t seq, const std::string& path, const std::string& bytes,
                  bool skipUnchanged, bool sync) {
    util::MutexLock lk(save.writeMu);
    if (seq < save.written) return;  // a newer list is already on disk
    if (skipUnchanged && save.written > 0 && bytes == save.bytes) return;
    // What was downloaded, from where and to where, is the user's own business.
    // A failed write records nothing, so the next save writes the list even when it is unchanged.
    if (!writeStateFile(path, bytes, sync, platform::FileAccess::ownerOnly)) return;
    save.written = seq;
    save.bytes = bytes;
}

void saveHistory(Downloads& dl) {
    std::string bytes;
    uint64_t seq;
    {
        util::MutexLock lk(dl.dlMu);
        bytes = encodeHistory(dl.history);
        seq = ++dl.historySave.made;
    }
    writeInOrder(dl.historySave, seq, historyPath(), bytes);
}

void removeFromHistory(Downloads& dl, const std::string& path) {
    size_t removed = 0;
    {
        util::MutexLock lk(dl.dlMu);
        removed = std::erase_if(dl.history, [&](const HistItem& h) { return h.Path == path; });
    }
    if (removed) saveHistory(dl);
}
