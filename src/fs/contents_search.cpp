#include "fs/contents_search.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "fs/listing.h"
#include "fs/literal_finder.h"
#include "fs/sort_order.h"
#include "fs/walk_pool.h"
#include "platform/file_io.h"
#include "platform/folder_scan.h"
#include "platform/paths.h"
#include "platform/system_folders.h"

namespace {

constexpr size_t kBinaryProbe = 8192;  // a NUL byte in this many first bytes: a binary file
constexpr size_t kMaxLineBytes = 300;

struct Search {
    const LiteralFinder& finder;
    const ContentsLimits& limits;
    const std::function<bool()>& cancelled;
    const std::function<void(std::vector<ContentsHit>&&)>& deliver;
    std::unordered_set<std::string> systemFolders;  // native paths
    WalkPool& pool;

    std::mutex mu{};  // guards the fields below and calls of deliver
    std::vector<ContentsHit> batch{};
    size_t hits = 0;
    bool stop = false;
    std::chrono::steady_clock::time_point lastSent = std::chrono::steady_clock::now();

    bool ended() {
        std::lock_guard lk(mu);
        if (!stop && cancelled()) stop = true;
        return stop;
    }

    // Hands on what was found: at once for the first hits, then at most every 100 ms.
    void add(ContentsHit hit) {
        std::lock_guard lk(mu);
        if (stop) return;
        batch.push_back(std::move(hit));
        if (++hits >= limits.maxHits) stop = true;
        auto now = std::chrono::steady_clock::now();
        if (stop || hits <= 20 || now - lastSent >= std::chrono::milliseconds(100)) flushLocked(now);
    }
    void flushLocked(std::chrono::steady_clock::time_point now) {
        if (batch.empty()) return;
        lastSent = now;
        deliver(std::move(batch));
        batch.clear();
    }
    void flush() {
        std::lock_guard lk(mu);
        flushLocked(std::chrono::steady_clock::now());
    }

    void look(const platform::NativePath& file, const std::string& path, std::string_view name,
              const platform::FileInfo& info) {
        // Read at most what the file held when the folder was read (and the limit): a buffer of
        // the whole limit for every small file would cost more than the reading.
        size_t want = std::min<size_t>(limits.maxFileBytes, static_cast<size_t>(std::max<int64_t>(info.size, 0)));
        if (want == 0) return;
        auto bytes = platform::readFileHead(file, want);
        if (!bytes) return;
        std::string_view text(*bytes);
        if (text.substr(0, kBinaryProbe).find('\0') != std::string_view::npos) return;
        size_t at = finder.find(text);
        if (at == std::string_view::npos) return;
        size_t begin = text.rfind('\n', at);
        begin = begin == std::string_view::npos ? 0 : begin + 1;
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > kMaxLineBytes) {
            // Keep the match in view, cut on a character boundary.
            size_t from = at - begin > kMaxLineBytes / 2 ? at - begin - kMaxLineBytes / 2 : 0;
            while (from > 0 && (static_cast<unsigned char>(line[from]) & 0xC0) == 0x80) --from;
            size_t len = std::min(kMaxLineBytes, line.size() - from);
            while (from + len < line.size() && len > 0 && (static_cast<unsigned char>(line[from + len]) & 0xC0) == 0x80)
                --len;
            line = line.substr(from, len);
        }
        ContentsHit hit;
        hit.entry = newFileEntry(path, std::string(name), info);
        hit.line = std::string(line);
        hit.lineNo = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(begin), '\n');
        add(std::move(hit));
    }

    void walk(const platform::NativePath& folder, const std::string& prefix) {
        if (ended()) return;
        auto table = platform::scanFolderTable(folder);
        if (!table) return;
        std::vector<std::shared_ptr<WalkPool::Task>> tasks;
        // Name order, as a listing shows them: the first hits are the ones a walk in order finds first.
        std::vector<uint32_t> order(table->rows.size());
        for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return table->name(a) < table->name(b); });
        for (uint32_t i : order) {
            const platform::FolderRow& row = table->rows[i];
            std::string_view name = table->name(i);
            if (isSkippedName(name) || (!limits.showHidden && row.hidden()) || row.link()) continue;
            platform::NativePath child = folder / name;
            if (row.isDir) {
                if (systemFolders.count(child.text())) continue;
                std::string sub = prefix + std::string(name) + "\\";
                if (pool.wantsWork()) tasks.push_back(pool.submit([this, child, sub] { walk(child, sub); }));
                else
                    walk(child, sub);
                continue;
            }
            if (isArchiveName(name)) continue;
            if (ended()) break;
            look(child, prefix + std::string(name), name, row.info());
        }
        for (auto& t : tasks) pool.wait(t);
    }
};

}  // namespace

bool isArchiveName(std::string_view name) {
    static const std::unordered_set<std::string> endings = {
        ".zip", ".7z",  ".rar", ".tar", ".gz",  ".tgz", ".bz2", ".tbz2", ".xz",  ".txz", ".zst", ".lz",  ".lzma",
        ".lz4", ".cab", ".iso", ".jar", ".apk", ".deb", ".rpm", ".cpio", ".lha", ".lzh", ".z",   ".war", ".whl"};
    std::string ending(extensionOf(name));
    std::transform(ending.begin(), ending.end(), ending.begin(), asciiLower);
    return endings.count(ending) != 0;
}

bool searchContents(const std::string& root, std::string_view text, const ContentsLimits& limits,
                    const std::function<bool()>& cancelled,
                    const std::function<void(std::vector<ContentsHit>&&)>& deliver) {
    auto native = platform::toNativePath(root);
    if (!native || text.empty()) return true;
    LiteralFinder finder(text);
    WalkPool pool(limits.threads > 1 ? limits.threads - 1 : 0);
    Search s{finder, limits, cancelled, deliver, {}, pool};
    for (const auto& f : platform::systemFolders())
        if (auto n = platform::toNativePath(f)) s.systemFolders.insert(n->text());
    std::string prefix = root;
    if (prefix.empty() || prefix.back() != '\\') prefix += '\\';
    s.walk(*native, prefix);
    s.flush();
    std::lock_guard lk(s.mu);
    return !s.stop;
}

void ContentsState::waitIdle() {
    std::unique_lock lk(mu);
    idle.wait(lk, [&] { return running == 0; });
}

void startContentsSearch(ContentsState& st, std::string root, std::string text, ContentsLimits limits,
                         std::function<void(std::vector<ContentsHit>&&, bool done)> deliver) {
    const int64_t mine = ++st.generation;
    if (text.empty()) return;
    {
        std::lock_guard lk(st.mu);
        ++st.running;
    }
    auto finished = [&st] {
        // Notified under the lock: a waiter may destroy the state as soon as it sees zero.
        std::lock_guard lk(st.mu);
        --st.running;
        st.idle.notify_all();
    };
    try {
        std::thread([&st, root = std::move(root), text = std::move(text), limits, deliver = std::move(deliver), mine,
                     finished] {
            auto stale = [&] { return st.generation.load() != mine; };
            searchContents(root, text, limits, stale, [&](std::vector<ContentsHit>&& batch) {
                if (!stale()) deliver(std::move(batch), false);
            });
            if (!stale()) deliver({}, true);
            finished();
        }).detach();
    } catch (const std::system_error&) {  // no thread to be had: the search is dropped
        finished();
    }
}

std::string encodeContentsHits(const std::vector<ContentsHit>& hits) {
    std::string out = "[";
    for (const auto& h : hits) {
        if (out.size() > 1) out += ',';
        std::string one;
        util::JsonWriter w(one);
        writeFileEntry(w, h.entry);
        one.pop_back();  // the entry's closing brace: the line goes in beside its members
        one += ",\"line\":";
        util::appendJsonString(one, h.line);
        one += ",\"line_no\":";
        util::appendJsonInt(one, h.lineNo);
        one += '}';
        out += one;
    }
    return out + "]";
}
