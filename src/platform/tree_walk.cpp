#include "platform/tree_walk.h"

#include <utility>

namespace platform::walk {
namespace {

bool gone(const std::error_code& e) { return e == std::errc::no_such_file_or_directory; }

// A folder being emptied: its entries, read before any is removed, and how far the walk got.
struct Frame {
    NativePath path;
    Entry self;
    std::vector<Entry> entries;
    size_t next = 0;
    bool kept = false;  // something below could not be removed: the folder stays
};

}  // namespace

TreeCount countTree(const System& sys, const NativePath& root, const std::function<bool()>& stop) {
    TreeCount count;
    auto top = sys.describe(root);
    if (!top) return count;
    if (!top->enter) return TreeCount{top->bytes, 1};
    std::vector<NativePath> folders{root};
    std::vector<Entry> entries;
    while (!folders.empty()) {
        if (stop && stop()) break;
        NativePath folder = std::move(folders.back());
        folders.pop_back();
        entries.clear();
        (void)sys.scan(folder, true, entries);  // what an unreadable folder gave still counts
        for (auto& e : entries) {
            if (e.enter) {
                folders.push_back(folder / e.name);
            } else {
                ++count.items;
                count.bytes += e.bytes;
            }
        }
    }
    return count;
}

// Depth first with a stack of its own (a deep tree never runs out of the thread's stack); a
// folder is removed once everything in it is gone.
Status removeTree(const System& sys, const NativePath& root, const RemoveHooks& hooks) {
    auto stopped = [&] { return hooks.stop && hooks.stop(); };
    auto top = sys.describe(root);
    if (!top) return gone(top.error()) ? Status() : Status(top.error());
    if (stopped()) return std::errc::operation_canceled;
    if (!top->enter) {
        Status s = sys.remove(root, *top);
        if (!s && !gone(s.error())) return s;
        if (hooks.removed) hooks.removed();
        return {};
    }
    std::error_code first;
    auto keep = [&](std::error_code e) {
        if (!first) first = e;
    };
    std::vector<Frame> stack;
    stack.push_back(Frame{root, *top, {}, 0, false});
    if (std::error_code e = sys.scan(root, false, stack.back().entries)) return gone(e) ? Status() : Status(e);
    while (!stack.empty()) {
        if (stopped()) return std::errc::operation_canceled;
        Frame& f = stack.back();
        if (f.next < f.entries.size()) {
            const Entry& e = f.entries[f.next++];
            NativePath path = f.path / e.name;
            if (e.enter) {
                Frame child{path, e, {}, 0, false};
                if (std::error_code err = sys.scan(path, false, child.entries)) {
                    if (!gone(err)) {
                        keep(err);
                        f.kept = true;
                    }
                    continue;
                }
                stack.push_back(std::move(child));  // `f` and `e` are not used past this
            } else if (Status s = sys.remove(path, e); !s && !gone(s.error())) {
                keep(s.error());
                f.kept = true;
            } else if (hooks.removed) {
                hooks.removed();
            }
            continue;
        }
        Frame done = std::move(f);
        stack.pop_back();
        bool kept = done.kept;
        if (!kept) {
            Status s = sys.remove(done.path, done.self);
            if (!s && !gone(s.error())) {
                keep(s.error());
                kept = true;
            }
        }
        if (kept && !stack.empty()) stack.back().kept = true;
    }
    return first ? Status(first) : Status();
}

}  // namespace platform::walk
