#include "host/ops_index.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "fs/contents_search.h"
#include "fs/locations.h"
#include "platform/env.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/system_folders.h"

namespace {

// Threads for the index's walks: every processor, at most four; they run only on processor time
// nothing else wants, so the window never waits for them.
unsigned backgroundThreads() { return std::clamp(platform::usableProcessors(), 1u, 4u); }
// A search inside files is what the user waits for: every processor, at most four.
unsigned contentsThreads() { return std::clamp(platform::usableProcessors(), 1u, 4u); }

name_index::IndexScope indexScope(App& app) {
    Config c;
    {
        util::MutexLock lk(app.settings.cfgMu);
        c = app.settings.cfg;
    }
    name_index::IndexScope scope;
    scope.roots.push_back(homeDir());
    // OSKELI_INDEX_DRIVES=0 keeps a test run to its own home folder.
    if (c.IndexOtherDrives && platform::env("OSKELI_INDEX_DRIVES") != "0")
        for (const auto& d : getDrives()) scope.roots.push_back(d);
    scope.excluded = c.IndexExcluded;
    for (auto& f : platform::systemFolders()) scope.excluded.push_back(std::move(f));
    scope.threads = backgroundThreads();
    scope.background = true;
    return scope;
}

}  // namespace

void startNameIndex(App& app) {
    auto cache = platform::toNativePath(nameIndexPath());
    app.index.start(indexScope(app), cache ? *cache : platform::NativePath());
}

RawJson opSearchIndex(App& app, std::string query, std::string options) {
    IndexSearchOptions o;
    {
        util::MutexLock lk(app.settings.cfgMu);
        o.showHidden = app.settings.cfg.ShowHidden;
        o.sortField = app.settings.cfg.SortField;
        o.sortDirection = app.settings.cfg.SortDirection;
    }
    util::Json opts = util::parseJson(options);
    if (opts.is_object())
        if (auto it = opts.find("limit"); it != opts.end() && it->is_number_integer())
            o.limit = static_cast<size_t>(std::clamp<int64_t>(it->get<int64_t>(), 1, 100000));
    o.threads = std::max(1u, platform::usableProcessors());
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    IndexAnswer a = app.index.search(query, o, now);
    std::vector<uint32_t> order(a.hits.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::string out = "{\"hits\":" + encodeEntries(a.hits, order) + ",\"total\":";
    util::appendJsonInt(out, static_cast<int64_t>(a.total));
    out += a.ready ? ",\"ready\":true}" : ",\"ready\":false}";
    return {out};
}

// The thread holds the App's contents state and emitter, which live until the process ends.
void opSearchContents(App& app, std::string root, std::string text) {
    ContentsLimits limits;
    {
        util::MutexLock lk(app.settings.cfgMu);
        limits.showHidden = app.settings.cfg.ShowHidden;
    }
    limits.threads = contentsThreads();
    std::string shownRoot = root, shownText = text;
    startContentsSearch(app.contents, std::move(root), std::move(text), limits,
                        [&app, shownRoot, shownText](std::vector<ContentsHit>&& batch, bool done) {
                            util::emit(app.signals, util::Signal::ContentsResults, encodeContentsHits(batch), shownRoot,
                                       shownText, done);
                        });
}

void opSetIndexOptions(App& app, std::vector<std::string> excluded, bool otherDrives) {
    setIndexOptions(app.settings, excluded, otherDrives);
    app.index.setScope(indexScope(app));
}
