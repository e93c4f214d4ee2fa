#include "fs/search.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <system_error>
#include <thread>

#include "fs/listing.h"
#include "fs/walk_pool.h"
#include "fs/path_parts.h"
#include "platform/folder_scan.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "util/unicode.h"

namespace {

bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Case-insensitive containment of the prepared (lower-cased) query in a name. ASCII names are
// lowered in place without a round trip through the Unicode tables.
class NameMatcher {
public:
    explicit NameMatcher(const std::string& query) : query_(query) {}

    bool matches(std::string_view name) {
        if (query_.empty()) return true;
        if (!isAscii(name)) return util::toLowerSimple(name).find(query_) != std::string::npos;
        lowered_.assign(name);
        for (char& c : lowered_)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        return lowered_.find(query_) != std::string::npos;
    }

private:
    const std::string& query_;
    std::string lowered_;
};

// The prefix that, followed by a plain name, gives the joined path (see listDir).
std::string childPrefix(const std::string& folder) {
    std::string prefix = platform::joinPath(folder, "a");
    prefix.pop_back();
    return prefix;
}

// One folder being walked: its sorted entries and the next one to visit.
struct Level {
    std::string prefix;        // Windows form, ends with a separator
    platform::NativePath nativeFolder;
    std::vector<platform::FolderItem> items;
    std::vector<uint32_t> byName;
    size_t next = 0;
};

// Only names that match are described in full: the others are needed for their folder flag alone.
bool openLevel(Level& lv, NameMatcher& matcher) {
    auto scanned = platform::scanFolderFor(lv.nativeFolder, [&](std::string_view n) { return matcher.matches(n); });
    if (!scanned) return false;
    lv.items = *std::move(scanned);
    lv.byName.resize(lv.items.size());
    std::iota(lv.byName.begin(), lv.byName.end(), 0u);
    std::sort(lv.byName.begin(), lv.byName.end(),
              [&](uint32_t a, uint32_t b) { return lv.items[a].name < lv.items[b].name; });
    return true;
}

// What one part of the walk found, in visiting order: runs of hits, each followed by the
// subtree that was handed to another thread at that point (if any).
struct WalkOut;
struct Piece {
    std::vector<fileEntry> hits;
    std::unique_ptr<WalkOut> handedOff;
    std::shared_ptr<WalkPool::Task> task;
};
struct WalkOut {
    std::vector<Piece> pieces;
    size_t ownHits = 0;
    bool timeCut = false;  // stopped at the first entry after the budget
};

// The walk below one folder, depth-first, each folder's entries in name order. A folder to be
// entered while a helper thread has nothing to do is handed to it instead, and its hits are
// spliced in where the folder stands. Each part stops once it has found more hits than the limit
// by itself: the limit then cuts the whole walk, wherever the part lies.
struct Walk {
    const std::string& query;
    const SearchLimits& limits;
    std::chrono::steady_clock::time_point deadline;
    WalkPool& pool;

    void run(std::string prefix, platform::NativePath folder, WalkOut& out) {
        NameMatcher matcher(query);
        out.pieces.emplace_back();
        std::vector<Level> stack;
        stack.push_back({std::move(prefix), std::move(folder), {}, {}, 0});
        if (!openLevel(stack.back(), matcher)) stack.clear();
        while (!stack.empty()) {
            Level& lv = stack.back();
            if (lv.next == lv.byName.size()) {
                stack.pop_back();
                continue;
            }
            platform::FolderItem& item = lv.items[lv.byName[lv.next++]];
            if (out.ownHits > limits.maxHits) break;
            if (std::chrono::steady_clock::now() > deadline) {
                out.timeCut = true;
                break;
            }
            if (isSkippedName(item.name)) continue;
            if (!limits.showHidden && platform::isHidden(item.info.attributes)) continue;
            std::string path = lv.prefix + item.name;
            if (matcher.matches(item.name)) {
                out.pieces.back().hits.push_back(newFileEntry(path, item.name, item.info));
                ++out.ownHits;
            }
            // A link to a folder is listed as a folder but never entered.
            if (!item.info.isDir || (item.info.attributes & platform::kAttrReparsePoint)) continue;
            if (pool.wantsWork()) {
                Piece& here = out.pieces.back();
                here.handedOff = std::make_unique<WalkOut>();
                here.task = pool.submit([this, sub = here.handedOff.get(), p = childPrefix(path),
                                         f = lv.nativeFolder / item.name]() mutable { run(std::move(p), std::move(f), *sub); });
                out.pieces.emplace_back();
                continue;
            }
            Level child{childPrefix(path), lv.nativeFolder / item.name, {}, {}, 0};
            if (openLevel(child, matcher)) stack.push_back(std::move(child));
        }
        // A part handed off ends by itself: at its own end, its limit or the deadline.
        for (auto& piece : out.pieces)
            if (piece.task) pool.wait(piece.task);
    }
};

// Appends what a part found, in visiting order, up to `max` hits; false once the walk ends there
// (`why` then says which limit cut it).
bool splice(WalkOut& out, std::vector<fileEntry>& hits, size_t max, SearchCut& why) {
    for (auto& piece : out.pieces) {
        for (auto& h : piece.hits) {
            if (hits.size() >= max) {
                why = SearchCut::HitLimit;
                return false;
            }
            hits.push_back(std::move(h));
        }
        if (piece.handedOff && !splice(*piece.handedOff, hits, max, why)) return false;
    }
    if (out.timeCut) why = SearchCut::TimeLimit;
    return !out.timeCut;
}

// Helper threads beside the walk: one fewer than the processors it may use, as the walk keeps
// one busy itself, and a few at the most.
size_t walkHelpers() { return std::min<size_t>(platform::usableProcessors() - 1, 3); }

}  // namespace

void SearchState::waitIdle() {
    util::MutexLock lk(searchMu);
    idle.wait(lk, [&]() REQUIRES(searchMu) { return running == 0; });
}

std::string prepareSearchQuery(std::string_view query) { return util::toLowerSimple(util::trimWhiteSpace(query)); }

std::vector<fileEntry> searchTree(const std::string& root, const std::string& preparedQuery,
                                  const SearchLimits& limits, SearchCut* cut) {
    const auto deadline = std::chrono::steady_clock::now() + limits.budget;
    std::vector<fileEntry> hits;
    SearchCut ignored = SearchCut::NotCut;
    SearchCut& why = cut ? *cut : ignored;
    why = SearchCut::NotCut;

    // The root is visited under its own name and never skipped.
    auto nativeRoot = platform::toNativePath(root);
    if (!nativeRoot) return hits;
    auto rootStatus = platform::fileInfo(*nativeRoot);
    if (!rootStatus) return hits;
    if (limits.maxHits == 0) {
        why = SearchCut::HitLimit;
        return hits;
    }
    if (std::chrono::steady_clock::now() > deadline) {
        why = SearchCut::TimeLimit;
        return hits;
    }
    std::string rootName = lastElement(root);
    if (NameMatcher(preparedQuery).matches(rootName)) hits.push_back(newFileEntry(root, rootName, *rootStatus));

    WalkOut found;
    {
        WalkPool pool(walkHelpers());
        Walk{preparedQuery, limits, deadline, pool}.run(childPrefix(root), *nativeRoot, found);
    }
    splice(found, hits, limits.maxHits, why);
    return hits;
}

int64_t beginSearch(SearchState& st) {
    util::MutexLock lk(st.searchMu);
    return ++st.searchGen;
}

void runSearch(SearchState& st, const util::Emitter& e, const std::string& root, const std::string& preparedQuery,
               int64_t generation, const SearchLimits& limits) {
    SearchCut cut = SearchCut::NotCut;
    std::vector<fileEntry> hits = searchTree(root, preparedQuery, limits, &cut);
    std::vector<uint32_t> order(hits.size());
    std::iota(order.begin(), order.end(), 0u);
    std::string json = encodeEntries(hits, order);
    bool newest;
    {
        util::MutexLock lk(st.searchMu);
        newest = st.searchGen == generation;
    }
    if (!newest) return;
    if (cut == SearchCut::NotCut) util::emit(e, util::Signal::SearchResults, json, root);
    else util::emit(e, util::Signal::SearchResults, json, root, std::string(cut == SearchCut::HitLimit ? "limit" : "time"));
}

void searchDirectory(SearchState& st, const util::Emitter& e, std::string root, std::string_view query,
                     const SearchLimits& limits) {
    std::string prepared = prepareSearchQuery(query);
    int64_t generation = beginSearch(st);
    {
        util::MutexLock lk(st.searchMu);
        ++st.running;
    }
    try {
        std::thread([&st, &e, root = std::move(root), prepared = std::move(prepared), generation, limits] {
            runSearch(st, e, root, prepared, generation, limits);
            // Notified under the lock: a waiter may destroy the state as soon as it sees zero.
            util::MutexLock lk(st.searchMu);
            --st.running;
            st.idle.notify_all();
        }).detach();
    } catch (const std::system_error&) {  // no thread to be had: the search is dropped
        util::MutexLock lk(st.searchMu);
        --st.running;
        st.idle.notify_all();
    }
}
