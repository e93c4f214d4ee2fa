#include "settings/quick_access.h"

#include "platform/item_status.h"
#include "platform/paths.h"
#include "util/json_read.h"
#include "util/unicode.h"

std::string getQuickAccess(Settings& s) {
    util::MutexLock lk(s.cfgMu);
    util::Json j = util::Json::array();
    if (s.cfg.QuickAccess)
        for (const auto& p : *s.cfg.QuickAccess) j.push_back(p);
    return util::dumpJson(j);
}

void pinFolder(Settings& s, const util::Emitter& e, const std::string& path) {
    if (path.empty()) return;
    std::string folded = util::foldCaseSimple(path);
    {
        util::MutexLock lk(s.cfgMu);
        auto& list = s.cfg.QuickAccess;
        if (list)
            for (const auto& p : *list)
                if (util::foldCaseSimple(p) == folded) return;
        if (!list) list.emplace();
        list->push_back(path);
    }
    saveConfig(s);
    util::emit(e, util::Signal::QuickAccessChanged, getQuickAccess(s));
}

void unpinFolder(Settings& s, const util::Emitter& e, const std::string& path) {
    std::string folded = util::foldCaseSimple(path);
    {
        util::MutexLock lk(s.cfgMu);
        std::vector<std::string> kept;
        if (s.cfg.QuickAccess)
            for (const auto& p : *s.cfg.QuickAccess)
                if (util::foldCaseSimple(p) != folded) kept.push_back(p);
        if (kept.empty()) s.cfg.QuickAccess.reset();
        else s.cfg.QuickAccess = std::move(kept);
    }
    saveConfig(s);
    util::emit(e, util::Signal::QuickAccessChanged, getQuickAccess(s));
}

void loadFrequent(Settings& s) {
    std::map<std::string, int64_t> m;
    if (auto text = readStateFile(frequentPath())) {
        util::Json j = util::parseJson(*text);
        if (j.is_object())
            for (auto it = j.begin(); it != j.end(); ++it)
                if (it.value().is_number_integer()) m[it.key()] = it.value().get<int64_t>();
    }
    util::MutexLock lk(s.freqMu);
    s.frequent = std::move(m);
}

void saveFrequent(Settings& s) {
    util::MutexLock lk(s.freqMu);
    util::Json j = util::Json::object();
    for (const auto& [path, count] : s.frequent) j[path] = count;  // std::map: ascending byte order
    platform::ignoreFailure(writeStateFile(frequentPath(), util::dumpJson(j, 4)), kKeptUntilNextSave);
}

void updateFrequent(Settings& s, const util::Emitter& e, const std::string& path) {
    auto native = platform::toNativePath(path);
    if (!native) return;
    auto st = platform::itemStatus(*native, platform::FollowLinks::Yes);
    if (!st || st->type == platform::ItemType::Folder) return;
    {
        util::MutexLock lk(s.freqMu);
        ++s.frequent[path];
    }
    saveFrequent(s);
    emitFrequent(s, e);
}

namespace {

std::string mostOpened(Settings& s) {
    util::MutexLock lk(s.freqMu);
    int64_t best = -1;
    std::string bestPath;
    for (const auto& [path, count] : s.frequent)
        if (count > best) {
            best = count;
            bestPath = path;
        }
    return bestPath;
}

bool fileIsThere(const std::string& path) {
    auto native = platform::toNativePath(path);
    return native && platform::itemExists(*native, platform::FollowLinks::Yes);
}

}  // namespace

void emitFrequent(Settings& s, const util::Emitter& e) {
    // A file that is gone is forgotten, and the next one takes its place.
    std::string bestPath;
    bool forgot = false;
    while (!(bestPath = mostOpened(s)).empty() && !fileIsThere(bestPath)) {
        util::MutexLock lk(s.freqMu);
        s.frequent.erase(bestPath);
        forgot = true;
    }
    if (forgot) saveFrequent(s);
    if (bestPath.empty()) {
        // The banner showed a file that is gone and none is left: it goes back to its title.
        if (forgot) util::emit(e, util::Signal::FrequentFileUpdated, std::string(), std::string());
        return;
    }
    std::string trimmed = bestPath;
    while (!trimmed.empty() && (trimmed.back() == '\\' || trimmed.back() == '/')) trimmed.pop_back();
    auto cut = trimmed.find_last_of("\\/");
    std::string name = cut == std::string::npos ? trimmed : trimmed.substr(cut + 1);
    util::emit(e, util::Signal::FrequentFileUpdated, name, bestPath);
}
