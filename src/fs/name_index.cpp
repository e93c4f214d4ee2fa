#include "fs/name_index.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "fs/listing.h"
#include "fs/walk_pool.h"
#include "platform/folder_scan.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "util/unicode.h"

namespace name_index {

// Names lie one after another, each ended by a NUL: a name runs to the next one's start.
size_t NameIndex::nameLength(uint32_t i) const {
    const size_t end = i + 1 < nameAt.size() ? nameAt[i + 1] : names.size();
    return end - nameAt[i] - 1;
}

std::string_view NameIndex::name(uint32_t i) const { return std::string_view(names.data() + nameAt[i], nameLength(i)); }

std::string_view NameIndex::lowName(uint32_t i) const {
    return std::string_view(lowered.data() + nameAt[i], nameLength(i));
}

std::string NameIndex::path(uint32_t i) const {
    std::vector<uint32_t> chain;
    for (uint32_t at = i; at != kNoParent; at = parent[at]) chain.push_back(at);
    std::string out(name(chain.back()));
    for (size_t k = chain.size() - 1; k-- > 0;) {
        if (out.empty() || out.back() != '\\') out += '\\';
        out += name(chain[k]);
    }
    return out;
}

uint32_t NameIndex::find(std::string_view windowsPath) const {
    // The longest root that holds the path first: a root below another is only listed there.
    std::vector<uint32_t> byLength(rootCount);
    for (uint32_t r = 0; r < rootCount; ++r) byLength[r] = r;
    std::sort(byLength.begin(), byLength.end(),
              [&](uint32_t a, uint32_t b) { return name(a).size() > name(b).size(); });
    for (uint32_t r : byLength) {
        std::string_view root = name(r);
        if (windowsPath.substr(0, root.size()) != root) continue;
        std::string_view rest = windowsPath.substr(root.size());
        if (!rest.empty() && root.back() != '\\') {
            if (rest.front() != '\\') continue;
            rest.remove_prefix(1);
        }
        uint32_t at = r;
        while (!rest.empty() && at != kNoParent) {
            size_t cut = rest.find('\\');
            std::string_view part = rest.substr(0, cut);
            rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
            uint32_t found = kNoParent;
            for (uint32_t c = firstChild[at]; c < firstChild[at] + childCount[at]; ++c)
                if (name(c) == part) {
                    found = c;
                    break;
                }
            at = found;
        }
        if (at != kNoParent) return at;
    }
    return kNoParent;
}

size_t NameIndex::bytesHeld() const {
    return names.capacity() + lowered.capacity() +
           (nameAt.capacity() + parent.capacity() + firstChild.capacity() + childCount.capacity()) * sizeof(uint32_t) +
           (size.capacity() + mtime.capacity()) * sizeof(int64_t) + flags.capacity();
}

namespace {

uint8_t flagsOf(const platform::FileInfo& f) {
    uint8_t out = 0;
    if (f.isDir) out |= kDir;
    if (f.attributes & platform::kAttrReparsePoint) out |= kLink;
    if (platform::isHidden(f.attributes)) out |= kHidden;
    if (f.attributes & platform::kAttrReadOnly) out |= kReadOnly;
    if (f.attributes & platform::kAttrSystem) out |= kSystem;
    return out;
}

}  // namespace

platform::FileInfo entryInfo(const NameIndex& x, uint32_t i) {
    uint32_t attrs = 0;
    if (x.flags[i] & kDir) attrs |= platform::kAttrDirectory;
    if (x.flags[i] & kLink) attrs |= platform::kAttrReparsePoint;
    if (x.flags[i] & kHidden) attrs |= platform::kAttrHidden;
    if (x.flags[i] & kReadOnly) attrs |= platform::kAttrReadOnly;
    if (x.flags[i] & kSystem) attrs |= platform::kAttrSystem;
    return platform::FileInfo{x.isDir(i), x.size[i], x.mtime[i], attrs};
}

std::string lowerName(std::string_view s) {
    bool ascii = std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
        std::string full = util::toLowerSimple(s);
        if (full.size() == s.size()) return full;
    }
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

void appendEntry(NameIndex& x, uint32_t parentId, std::string_view name, const platform::FileInfo& info) {
    x.nameAt.push_back(static_cast<uint32_t>(x.names.size()));
    x.names.append(name);
    x.names += '\0';
    x.lowered += lowerName(name);
    x.lowered += '\0';
    x.parent.push_back(parentId);
    x.size.push_back(info.isDir ? 0 : info.size);
    x.mtime.push_back(info.mtime);
    x.flags.push_back(flagsOf(info));
    if (parentId == kNoParent) ++x.rootCount;
}

void finishIndex(NameIndex& x) {
    const size_t n = x.count();
    x.firstChild.assign(n, 0);
    x.childCount.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        uint32_t p = x.parent[i];
        if (p == kNoParent) continue;
        if (x.childCount[p]++ == 0) x.firstChild[p] = static_cast<uint32_t>(i);
        // Parents come before their children, so one pass carries the mark down.
        if ((x.flags[p] & kHiddenPath) || (x.flags[i] & kHidden)) x.flags[i] |= kHiddenPath;
    }
    x.names.shrink_to_fit();
    x.lowered.shrink_to_fit();
    for (auto* v : {&x.nameAt, &x.parent}) v->shrink_to_fit();
    x.size.shrink_to_fit();
    x.mtime.shrink_to_fit();
    x.flags.shrink_to_fit();
}

namespace {

// One folder as the walk found it: its kept entries and, for each folder among them that was
// entered, what lies below.
struct Scanned {
    platform::FolderTable table;
    std::vector<std::unique_ptr<Scanned>> below;
};

struct Builder {
    const NameIndex* previous;
    std::unordered_set<std::string> excluded;  // native paths left out, themselves too
    std::unordered_set<std::string> leftOut;   // native paths listed but not entered: the other roots
    WalkPool& pool;

    // The entries of `folder` from the previous index when it has not changed since, else read.
    bool entries(const platform::NativePath& folder, uint32_t prevId, int64_t mtime, platform::FolderTable& out) {
        if (previous && prevId != kNoParent && previous->isDir(prevId) && previous->mtime[prevId] == mtime &&
            mtime + 1 < previous->builtAt) {
            for (uint32_t c = previous->firstChild[prevId], end = c + previous->childCount[prevId]; c < end; ++c) {
                platform::FolderRow row;
                std::string_view nm = previous->name(c);
                row.nameAt = static_cast<uint32_t>(out.names.size());
                row.nameLen = static_cast<uint32_t>(nm.size());
                out.names.append(nm);
                out.names += '\0';
                platform::FileInfo info = entryInfo(*previous, c);
                // A folder's own time changes when its entries do: it is read fresh, the rest is kept.
                if (info.isDir && !(info.attributes & platform::kAttrReparsePoint))
                    if (auto now = platform::fileInfo(folder / nm)) info = *now;
                row.describe(info);
                out.rows.push_back(row);
            }
            return true;
        }
        auto scanned = platform::scanFolderTable(folder);
        if (!scanned) return false;
        out = *std::move(scanned);
        return true;
    }

    void scan(Scanned& into, platform::NativePath folder, uint32_t prevId, int64_t mtime,
              std::vector<std::shared_ptr<WalkPool::Task>>& tasks) {
        platform::FolderTable all;
        if (!entries(folder, prevId, mtime, all)) return;
        // Names of the previous index's block, to find each subfolder's earlier entry.
        std::unordered_map<std::string_view, uint32_t> before;
        if (previous && prevId != kNoParent)
            for (uint32_t c = previous->firstChild[prevId], end = c + previous->childCount[prevId]; c < end; ++c)
                before.emplace(previous->name(c), c);
        Scanned& s = into;
        s.table.names.reserve(all.names.size());
        for (size_t i = 0; i < all.rows.size(); ++i) {
            std::string_view nm = all.name(i);
            if (isSkippedName(nm)) continue;
            if (all.rows[i].isDir && !excluded.empty() && excluded.count((folder / nm).text())) continue;
            platform::FolderRow row = all.rows[i];
            row.nameAt = static_cast<uint32_t>(s.table.names.size());
            s.table.names.append(nm);
            s.table.names += '\0';
            s.table.rows.push_back(row);
        }
        s.below.resize(s.table.rows.size());
        for (size_t i = 0; i < s.table.rows.size(); ++i) {
            const platform::FolderRow& row = s.table.rows[i];
            if (!row.isDir || row.link()) continue;
            platform::NativePath child = folder / s.table.name(i);
            if (leftOut.count(child.text())) continue;
            auto it = before.find(s.table.name(i));
            uint32_t childPrev = it == before.end() ? kNoParent : it->second;
            s.below[i] = std::make_unique<Scanned>();
            Scanned* target = s.below[i].get();
            if (pool.wantsWork()) {
                tasks.push_back(pool.submit([this, target, child, childPrev, m = row.mtime] {
                    std::vector<std::shared_ptr<WalkPool::Task>> mine;
                    scan(*target, child, childPrev, m, mine);
                    for (auto& t : mine) pool.wait(t);
                }));
            } else {
                scan(*target, child, childPrev, row.mtime, tasks);
            }
        }
    }
};

}  // namespace

NameIndex buildIndex(const IndexScope& scope, const NameIndex* previous) {
    struct Root {
        std::string win;
        platform::NativePath native;
        platform::FileInfo info;
        uint32_t prevId;
    };
    const int64_t begun =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::vector<Root> roots;
    for (const std::string& r : scope.roots) {
        auto native = platform::toNativePath(r);
        if (!native) continue;
        auto info = platform::fileInfo(*native);
        if (!info || !info->isDir) continue;
        std::string win = platform::toWindows(*native);
        if (std::any_of(roots.begin(), roots.end(), [&](const Root& o) { return o.win == win; })) continue;
        roots.push_back({win, *native, *info, previous ? previous->find(win) : kNoParent});
    }
    std::vector<Scanned> found(roots.size());
    {
        std::function<void()> lower;
        if (scope.background) lower = [] { platform::runThisThreadInBackground(); };
        WalkPool pool(scope.threads > 1 ? scope.threads - 1 : 0, lower);
        Builder b{previous, {}, {}, pool};
        for (const auto& r : roots) b.leftOut.insert(r.native.text());
        for (const auto& e : scope.excluded)
            if (auto n = platform::toNativePath(e)) b.excluded.insert(n->text());
        for (size_t i = 0; i < roots.size(); ++i) {
            // A root is not entered below another, but is itself walked.
            b.leftOut.erase(roots[i].native.text());
            std::vector<std::shared_ptr<WalkPool::Task>> tasks;
            b.scan(found[i], roots[i].native, roots[i].prevId, roots[i].info.mtime, tasks);
            for (auto& t : tasks) pool.wait(t);
            b.leftOut.insert(roots[i].native.text());
        }
    }
    NameIndex x;
    x.builtAt = begun;
    size_t total = roots.size();
    std::vector<const Scanned*> level(found.size());
    for (size_t i = 0; i < found.size(); ++i) level[i] = &found[i];
    for (size_t k = 0; k < level.size(); ++k) {
        total += level[k]->table.rows.size();
        for (const auto& b : level[k]->below)
            if (b) level.push_back(b.get());
    }
    size_t nameBytes = 0;
    for (const auto& r : roots) nameBytes += r.win.size() + 1;
    for (const Scanned* s : level) nameBytes += s->table.names.size();
    x.names.reserve(nameBytes);
    x.lowered.reserve(nameBytes);
    x.nameAt.reserve(total);
    x.parent.reserve(total);
    x.size.reserve(total);
    x.mtime.reserve(total);
    x.flags.reserve(total);
    for (const auto& r : roots) appendEntry(x, kNoParent, r.win, r.info);
    // Breadth first: each folder's children are appended together, in the order of their folders.
    std::vector<std::pair<const Scanned*, uint32_t>> queue;
    for (uint32_t i = 0; i < found.size(); ++i) queue.emplace_back(&found[i], i);
    for (size_t k = 0; k < queue.size(); ++k) {
        auto [s, id] = queue[k];
        for (size_t i = 0; i < s->table.rows.size(); ++i) {
            uint32_t child = static_cast<uint32_t>(x.count());
            appendEntry(x, id, s->table.name(i), s->table.rows[i].info());
            if (s->below[i]) queue.emplace_back(s->below[i].get(), child);
        }
    }
    finishIndex(x);
    return x;
}

// ---- the file form ----

namespace {

constexpr std::string_view kMagic = "OSKNIDX";
constexpr uint8_t kVersion = 1;

void putVarint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7f) | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}

bool getVarint(std::string_view in, size_t& at, uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (at >= in.size()) return false;
        auto b = static_cast<uint8_t>(in[at++]);
        v |= static_cast<uint64_t>(b & 0x7f) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}

uint64_t zigzag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
int64_t unzigzag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

// A checksum that reads eight bytes at a time: damage anywhere changes it.
uint64_t checksum(std::string_view s) {
    uint64_t h = 0x9e3779b97f4a7c15ull ^ s.size();
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        h = (h ^ w) * 0x100000001b3ull;
        h ^= h >> 29;
    }
    for (; i < s.size(); ++i) h = (h ^ static_cast<uint8_t>(s[i])) * 0x100000001b3ull;
    return h;
}

}  // namespace

std::string encodeIndex(const NameIndex& x) {
    std::string out(kMagic);
    out += static_cast<char>(kVersion);
    putVarint(out, x.count());
    putVarint(out, x.rootCount);
    putVarint(out, zigzag(x.builtAt));
    for (uint32_t i = 0; i < x.count(); ++i) {
        out.append(x.name(i));
        out += '\0';
        out += static_cast<char>(x.flags[i] & ~kHiddenPath);
        if (!x.isDir(i)) putVarint(out, static_cast<uint64_t>(std::max<int64_t>(x.size[i], 0)));
        putVarint(out, zigzag(x.mtime[i]));
        if (x.isDir(i)) putVarint(out, x.childCount[i]);
    }
    uint64_t sum = checksum(out);
    out.append(reinterpret_cast<const char*>(&sum), sizeof sum);
    return out;
}

bool decodeIndex(std::string_view bytes, NameIndex& out) {
    out = NameIndex{};
    if (bytes.size() < kMagic.size() + 1 + sizeof(uint64_t)) return false;
    std::string_view body = bytes.substr(0, bytes.size() - sizeof(uint64_t));
    uint64_t sum;
    std::memcpy(&sum, bytes.data() + body.size(), sizeof sum);
    if (body.substr(0, kMagic.size()) != kMagic || static_cast<uint8_t>(body[kMagic.size()]) != kVersion ||
        checksum(body) != sum)
        return false;
    size_t at = kMagic.size() + 1;
    uint64_t count = 0, roots = 0;
    uint64_t builtAt = 0;
    if (!getVarint(body, at, count) || !getVarint(body, at, roots) || !getVarint(body, at, builtAt) || roots > count ||
        count > body.size())
        return false;
    NameIndex x;
    x.builtAt = unzigzag(builtAt);
    x.nameAt.reserve(count);
    x.names.reserve(body.size());
    x.lowered.reserve(body.size());
    x.parent.reserve(count);
    x.size.reserve(count);
    x.mtime.reserve(count);
    x.flags.reserve(count);
    std::vector<uint32_t> children(count, 0);
    // Parents follow from the children counts: the blocks come in the order of their folders.
    uint32_t folder = 0;  // the folder whose block is being read
    uint32_t leftInBlock = 0;
    for (uint64_t i = 0; i < count; ++i) {
        uint32_t parentId = kNoParent;
        if (i >= roots) {
            while (leftInBlock == 0) {
                if (folder >= i) return false;  // more entries than the counts announce
                leftInBlock = children[folder++];
            }
            parentId = folder - 1;
            --leftInBlock;
        }
        size_t end = body.find('\0', at);
        if (end == std::string_view::npos || end + 1 >= body.size()) return false;
        std::string_view nm = body.substr(at, end - at);
        at = end + 1;
        auto fl = static_cast<uint8_t>(body[at++]);
        platform::FileInfo info;
        info.isDir = (fl & kDir) != 0;
        uint64_t v = 0;
        if (!info.isDir) {
            if (!getVarint(body, at, v)) return false;
            info.size = static_cast<int64_t>(v);
        }
        if (!getVarint(body, at, v)) return false;
        info.mtime = unzigzag(v);
        if (info.isDir) {
            if (!getVarint(body, at, v) || v > count) return false;
            children[i] = static_cast<uint32_t>(v);
        }
        appendEntry(x, parentId, nm, info);
        x.flags.back() = fl & ~kHiddenPath;
    }
    // Every announced child must have come.
    if (leftInBlock != 0 || at != body.size()) return false;
    for (uint32_t f = folder; f < count; ++f)
        if (children[f] != 0) return false;
    finishIndex(x);
    out = std::move(x);
    return true;
}

}  // namespace name_index
