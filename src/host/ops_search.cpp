#include "host/ops_search.h"

#include <mutex>

#include "fs/search.h"

// The task holds the App's search state and emitter, which live until the process ends.
// Hidden items are found only while the listings show them.
void opSearchDirectory(App& app, std::string root, std::string query) {
    SearchLimits limits;
    {
        util::MutexLock lk(app.settings.cfgMu);
        limits.showHidden = app.settings.cfg.ShowHidden;
    }
    searchDirectory(app.search, app.signals, std::move(root), query, limits);
}
