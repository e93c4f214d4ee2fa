#include "fs/index_service.h"

#include <algorithm>
#include <deque>
#include <numeric>
#include <span>
#include <system_error>
#include <thread>

#include "fs/index_query.h"
#include "fs/listing.h"
#include "fs/sort_order.h"
#include "platform/atomic_file.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/tree.h"

using namespace name_index;

namespace {

// The largest index file read back: far beyond what a machine's names take.
constexpr int64_t kMaxIndexFileBytes = int64_t{4} << 30;

// The page path of a folder as the index spells it.
std::string indexSpelling(const std::string& windowsFolder) {
    auto native = platform::toNativePath(windowsFolder);
    return native ? platform::toWindows(*native) : std::string{};
}

std::string childPath(const std::string& folder, std::string_view name) {
    std::string out = folder;
    if (out.empty() || out.back() != '\\') out += '\\';
    out += name;
    return out;
}

// One hit before it is written out: an entry of the index, or of a folder read again since.
struct Hit {
    std::string_view name;
    bool isDir;
    int64_t size, mtime;
    uint32_t id;                // in the index; kNoParent for a fresh entry
    const std::string* folder;  // a fresh entry's folder
    platform::FileInfo info;
    std::string_view key;  // the name lower-cased as the listing sorts it (when sorting by name)
};

struct HitRows {
    const std::vector<Hit>& hits;
    size_t count() const { return hits.size(); }
    std::string_view name(size_t i) const { return hits[i].name; }
    bool isDir(size_t i) const { return hits[i].isDir; }
    int64_t bytes(size_t i) const { return hits[i].size; }
    double mtime(size_t i) const { return static_cast<double>(hits[i].mtime); }
    std::string_view lowerName(size_t i) const { return hits[i].key; }
};

bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The key by name of an entry of the index: its lower-cased name there where it is ASCII; any
// other is lowered as the listing does it (the index keeps the length of names whose full mapping
// would change it) and kept in `own`, a deque that keeps its strings in place as it grows.
std::string_view ownKey(std::string_view name, std::deque<std::string>& own) {
    sort_detail::LowerKeys k;
    k.add(name);
    return own.emplace_back(std::move(k.text));
}

std::string_view nameKey(std::string_view name, std::string_view lowered, std::deque<std::string>& own) {
    return isAscii(lowered) ? lowered : ownKey(name, own);
}

// Entries of the index by id, to choose the first of many without making a hit of each.
struct IdRows {
    const NameIndex& x;
    std::span<const uint32_t> ids;
    std::vector<std::string_view> keys;  // by name, when sorting by name
    size_t count() const { return ids.size(); }
    std::string_view name(size_t i) const { return x.name(ids[i]); }
    bool isDir(size_t i) const { return x.isDir(ids[i]); }
    int64_t bytes(size_t i) const { return x.size[ids[i]]; }
    double mtime(size_t i) const { return static_cast<double>(x.mtime[ids[i]]); }
    std::string_view lowerName(size_t i) const { return keys[i]; }
};

// Hits with their sort keys by name (only when sorting by name).
struct HitBatch {
    std::vector<Hit> hits;
    std::deque<std::string> ownKeys;

    // The first `o.limit` of `ids` in sort order (all of them, in their order, when no more):
    // hits that sort alike stay in the order of `ids`, which is all a later sort of several
    // batches together needs of them.
    void addFirst(const NameIndex& x, std::span<const uint32_t> ids, const IndexSearchOptions& o) {
        const bool byName = o.sortField == "name";
        IdRows rows{x, ids, {}};
        if (byName) {
            rows.keys.reserve(ids.size());
            for (uint32_t i : ids) rows.keys.push_back(nameKey(x.name(i), x.lowName(i), ownKeys));
        }
        std::vector<uint32_t> order;
        if (ids.size() > o.limit) {
            order = firstInSortOrder(rows, o.sortField, o.sortDirection, o.limit);
        } else {
            order.resize(ids.size());
            std::iota(order.begin(), order.end(), 0u);
        }
        hits.reserve(order.size());
        for (uint32_t r : order) {
            const uint32_t i = ids[r];
            hits.push_back({x.name(i),
                            x.isDir(i),
                            x.size[i],
                            x.mtime[i],
                            i,
                            nullptr,
                            {},
                            byName ? rows.keys[r] : std::string_view{}});
        }
    }
    void addOwnKey(Hit h, const IndexSearchOptions& o) {
        if (o.sortField == "name") h.key = ownKey(h.name, ownKeys);
        hits.push_back(h);
    }
};

}  // namespace

void NameIndexService::start(IndexScope scope, platform::NativePath cacheFile, std::chrono::seconds every,
                             std::chrono::seconds firstAfter) {
    std::lock_guard lk(mu_);
    if (started_) return;
    started_ = true;
    scope_ = std::move(scope);
    cacheFile_ = std::move(cacheFile);
    every_ = every;
    firstAfter_ = firstAfter;
    try {
        background_ = std::thread([this] { runBackground(); });
    } catch (const std::system_error&) {  // no thread to be had: no index this run
        ended_ = true;
    }
}

void NameIndexService::setScope(IndexScope scope) {
    {
        std::lock_guard lk(mu_);
        scope_ = std::move(scope);
        rescanAsked_ = true;
    }
    cv_.notify_all();
}

void NameIndexService::stop() {
    {
        std::lock_guard lk(mu_);
        stopping_ = true;
        if (monitor_) platform::closeFolderMonitor(*monitor_);
    }
    cv_.notify_all();
    if (background_.joinable()) background_.join();
    if (watcher_.joinable()) watcher_.join();
}

void NameIndexService::publish(std::shared_ptr<const NameIndex> next, std::chrono::steady_clock::time_point begun,
                               bool rescanned) {
    std::lock_guard lk(mu_);
    base_ = std::move(next);
    if (rescanned) ++generation_;
    // What the rescan read itself is current; folders read again after it began stay in front.
    for (auto it = fresh_.begin(); it != fresh_.end();) {
        if (it->second.read < begun) {
            it = fresh_.erase(it);
            continue;
        }
        it->second.id = base_->find(it->first);
        ++it;
    }
    cv_.notify_all();
}

void NameIndexService::save(const NameIndex& x) {
    if (cacheFile_.empty()) return;
    (void)platform::createFolders(cacheFile_.parent());
    // The names of every file the user has: for the user's eyes only.
    (void)platform::writeFileAtomic(cacheFile_, encodeIndex(x), false, platform::FileAccess::ownerOnly);
}

void NameIndexService::runBackground() {
    if (!cacheFile_.empty()) {
        if (auto bytes = platform::readWholeFile(cacheFile_, kMaxIndexFileBytes)) {
            auto loaded = std::make_shared<NameIndex>();
            if (decodeIndex(*bytes, *loaded))
                publish(std::move(loaded), std::chrono::steady_clock::time_point::min(), false);
        }
    }
    // The load answers the first searches and goes at the usual pace; the walks that follow yield
    // to everything else.
    bool background = false;
    {
        std::lock_guard lk(mu_);
        background = scope_.background;
    }
    if (background) platform::runThisThreadInBackground();
    for (auto wait = firstAfter_;; wait = every_) {
        {
            std::unique_lock lk(mu_);
            cv_.wait_for(lk, wait, [&] { return stopping_ || rescanAsked_; });
            if (stopping_) break;
            rescanAsked_ = false;
        }
        rescanNow();
    }
    std::lock_guard lk(mu_);
    ended_ = true;
    cv_.notify_all();
}

void NameIndexService::rescanNow() {
    std::shared_ptr<const NameIndex> previous;
    IndexScope scope;
    {
        std::lock_guard lk(mu_);
        previous = base_;
        scope = scope_;
    }
    const auto begun = std::chrono::steady_clock::now();
    // The very first walk answers for the home folder (the first root) as soon as that is done;
    // the drives follow, taking the home folder's entries from it.
    if (!previous && scope.roots.size() > 1) {
        IndexScope first = scope;
        first.roots.resize(1);
        previous = std::make_shared<NameIndex>(buildIndex(first));
        publish(previous, begun, false);
    }
    auto next = std::make_shared<NameIndex>(buildIndex(scope, previous.get()));
    save(*next);
    publish(std::move(next), begun, true);
}

void NameIndexService::waitReady() {
    std::unique_lock lk(mu_);
    cv_.wait(lk, [&] { return base_ || ended_ || !started_; });
}

uint64_t NameIndexService::generation() {
    std::lock_guard lk(mu_);
    return generation_;
}

void NameIndexService::refreshFolder(const std::string& windowsFolder) {
    std::string folder = indexSpelling(windowsFolder);
    auto native = platform::toNativePath(folder);
    if (!native) return;
    const auto read = std::chrono::steady_clock::now();
    auto scanned = platform::scanFolderTable(*native);
    Fresh f;
    f.read = read;
    if (scanned) {
        for (size_t i = 0; i < scanned->rows.size(); ++i) {
            std::string_view nm = scanned->name(i);
            if (isSkippedName(nm)) continue;
            platform::FolderRow row = scanned->rows[i];
            row.nameAt = static_cast<uint32_t>(f.table.names.size());
            f.table.names.append(nm);
            f.table.names += '\0';
            f.table.rows.push_back(row);
        }
    }
    std::lock_guard lk(mu_);
    // Only folders the index holds are followed: an excluded one stays out.
    uint32_t id = base_ ? base_->find(folder) : kNoParent;
    if (id == kNoParent || !base_->isDir(id)) return;
    f.id = id;
    fresh_[folder] = std::move(f);
}

void NameIndexService::watch(const std::string& windowsFolder) {
    std::string folder = windowsFolder.empty() ? std::string{} : indexSpelling(windowsFolder);
    std::lock_guard lk(mu_);
    if (stopping_ || folder == watched_) return;
    watched_ = folder;
    if (!monitor_) {
        monitor_ = platform::openFolderMonitor();
        if (!monitor_) return;
        try {
            watcher_ = std::thread([this] { runWatcher(); });
        } catch (const std::system_error&) {
            monitor_.reset();
            return;
        }
    }
    auto native =
        folder.empty() ? std::optional<platform::NativePath>(platform::NativePath()) : platform::toNativePath(folder);
    if (native) (void)platform::watchNativeFolder(*monitor_, *native);
}

void NameIndexService::runWatcher() {
    platform::FolderMonitor* m;
    {
        std::lock_guard lk(mu_);
        m = monitor_.get();
    }
    for (;;) {
        auto r = platform::waitForFolderChange(*m, -1);
        if (r == platform::MonitorWait::closed) return;
        if (r != platform::MonitorWait::changed) continue;
        std::string folder;
        {
            std::lock_guard lk(mu_);
            if (stopping_) return;
            folder = watched_;
        }
        if (!folder.empty()) refreshFolder(folder);
    }
}

IndexAnswer NameIndexService::search(std::string_view text, const IndexSearchOptions& o, int64_t now) {
    std::shared_ptr<const NameIndex> x;
    std::map<std::string, Fresh> fresh;
    {
        std::lock_guard lk(mu_);
        x = base_;
        fresh = fresh_;
    }
    IndexAnswer answer;
    answer.ready = x != nullptr;
    if (!x) return answer;
    IndexQuery q = parseIndexQuery(text, now);
    if (q.empty()) return answer;
    std::vector<uint8_t> replaced;
    if (!fresh.empty()) {
        replaced.assign(x->count(), 0);
        for (const auto& [path, f] : fresh)
            if (f.id != kNoParent) replaced[f.id] = 1;
    }
    auto skip = [&](uint32_t i) { return !replaced.empty() && replaced[x->parent[i]]; };
    std::vector<uint32_t> ids = matchIndex(*x, q, o.showHidden, o.threads, skip);
    // Only the first `limit` hits in sort order are answered: each part of the hits keeps its
    // first `limit` (on a thread of its own), and those of every part are put in order together.
    // The parts keep the hits' order, so ties come out as one sort of all the hits would give them.
    const size_t parts = o.threads > 1 && ids.size() > 4 * o.limit ? o.threads : 1;
    std::vector<HitBatch> batches(parts + 1);  // the last: the entries of the folders read again
    auto fill = [&](size_t k) {
        const size_t from = ids.size() * k / parts, to = ids.size() * (k + 1) / parts;
        batches[k].addFirst(*x, std::span<const uint32_t>(ids).subspan(from, to - from), o);
    };
    std::vector<std::thread> helpers;
    for (size_t k = 1; k < parts; ++k) {
        try {
            helpers.emplace_back(fill, k);
        } catch (const std::system_error&) {  // no thread to be had: this part runs here
            fill(k);
        }
    }
    fill(0);
    for (auto& h : helpers) h.join();
    HitBatch& freshHits = batches[parts];
    for (const auto& [path, f] : fresh) {
        if (f.id == kNoParent) continue;
        const bool hiddenAbove = (x->flags[f.id] & kHiddenPath) != 0;
        for (size_t r = 0; r < f.table.rows.size(); ++r) {
            const platform::FolderRow& row = f.table.rows[r];
            if (!o.showHidden && (hiddenAbove || row.hidden())) continue;
            std::string_view nm = f.table.name(r);
            if (!entryMatches(q, lowerName(nm), row.isDir, row.isDir ? 0 : row.size, row.mtime)) continue;
            freshHits.addOwnKey({nm, row.isDir, row.isDir ? 0 : row.size, row.mtime, kNoParent, &path, row.info(), {}},
                                o);
        }
    }
    answer.total = ids.size() + freshHits.hits.size();
    std::vector<Hit> hits;
    for (const HitBatch& b : batches) hits.insert(hits.end(), b.hits.begin(), b.hits.end());
    std::vector<uint32_t> order = firstInSortOrder(HitRows{hits}, o.sortField, o.sortDirection, o.limit);
    answer.hits.reserve(order.size());
    for (uint32_t k : order) {
        const Hit& h = hits[k];
        if (h.id != kNoParent)
            answer.hits.push_back(newFileEntry(x->path(h.id), std::string(h.name), entryInfo(*x, h.id)));
        else
            answer.hits.push_back(newFileEntry(childPath(*h.folder, h.name), std::string(h.name), h.info));
    }
    return answer;
}
