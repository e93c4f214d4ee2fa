#include "host/ops_search.h"

#include "fs/search.h"

// The task holds the App's search state and emitter, which live until the process ends.
void opSearchDirectory(App& app, std::string root, std::string query) {
    searchDirectory(app.search, app.signals, std::move(root), query);
}
