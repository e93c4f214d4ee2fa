#pragma once
// The name index of a running program: loaded from its file at start or built in the background,
// brought up to date by rescans that skip unchanged folders and by the live changes of the folder
// the user shows, saved after each rescan, and asked by queries from any thread.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "fs/file_entry.h"
#include "fs/name_index.h"
#include "platform/folder_monitor.h"
#include "platform/folder_scan.h"

struct IndexSearchOptions {
    bool showHidden = false;
    std::string sortField = "name", sortDirection = "asc";  // as the listing's sort
    size_t limit = 3000;                                    // hits answered at most
    unsigned threads = 1;
};

struct IndexAnswer {
    std::vector<fileEntry> hits;  // sorted like a listing, at most `limit`
    size_t total = 0;             // every hit, also those past the limit
    bool ready = false;           // false while the first index is still being built
};

struct NameIndexService {
    // Starts the background work: the index of `cacheFile` when it holds one (damaged or of another
    // version: built afresh), then a rescan of `scope` (after `firstAfter`), saved to `cacheFile`,
    // again every `every`.
    void start(name_index::IndexScope scope, platform::NativePath cacheFile,
               std::chrono::seconds every = std::chrono::minutes(30),
               std::chrono::seconds firstAfter = std::chrono::seconds(0));
    // What the next rescan covers; that rescan then begins at once.
    void setScope(name_index::IndexScope scope);
    // Ends the background work; queries still answer from what is held.
    void stop();
    ~NameIndexService() { stop(); }

    IndexAnswer search(std::string_view query, const IndexSearchOptions& options, int64_t now);

    // Follows the changes of `windowsFolder` (the folder shown; "" follows none) as they come.
    void watch(const std::string& windowsFolder);
    // Reads one folder again now; its entries then answer in place of what the index held.
    void refreshFolder(const std::string& windowsFolder);
    // Rescans now (on the calling thread) and saves; for tests and the bench.
    void rescanNow();
    // Blocks until an index is held (loaded or built) or the work ended.
    void waitReady();
    // How many rescans have been published so far (the loaded file counts as none).
    uint64_t generation();

private:
    struct Fresh {
        platform::FolderTable table;
        std::chrono::steady_clock::time_point read;
        uint32_t id = name_index::kNoParent;  // the folder in `base_`
    };
    void publish(std::shared_ptr<const name_index::NameIndex> next, std::chrono::steady_clock::time_point begun,
                 bool rescanned);
    void runBackground();
    void runWatcher();
    void save(const name_index::NameIndex& x);

    std::mutex mu_;  // guards everything below but the threads
    std::condition_variable cv_;
    std::shared_ptr<const name_index::NameIndex> base_;
    std::map<std::string, Fresh> fresh_;  // folders read again since the index was built, by path
    name_index::IndexScope scope_;
    platform::NativePath cacheFile_;
    std::chrono::seconds every_{0}, firstAfter_{0};
    bool stopping_ = false, started_ = false, ended_ = false, rescanAsked_ = false;
    uint64_t generation_ = 0;
    std::string watched_;
    platform::FolderMonitorPtr monitor_;
    std::thread background_, watcher_;
};
