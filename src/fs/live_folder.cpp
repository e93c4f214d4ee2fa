#include "fs/live_folder.h"

#include <algorithm>

#include "platform/paths.h"

namespace {

constexpr size_t kLargeFolder = 10000;

uint64_t watchCountOf(LiveFolder& live) {
    util::MutexLock lk(live.mu);
    return live.watchCount;
}

void run(LiveFolder& live, const util::Emitter& e) {
    RelistPacer pacer;
    for (;;) {
        auto now = RelistPacer::Clock::now();
        int timeout = pacer.waitMs(now, live.entries);
        auto got = platform::waitForFolderChange(*live.monitor, timeout);
        if (got == platform::MonitorWait::closed) return;
        if (got == platform::MonitorWait::changed) pacer.changed(watchCountOf(live));
        std::string folder;
        uint64_t watch;
        {
            util::MutexLock lk(live.mu);
            folder = live.folder;
            watch = live.watchCount;
        }
        if (!pacer.takeDue(RelistPacer::Clock::now(), live.entries, watch)) continue;
        if (!folder.empty()) util::emit(e, util::Signal::FolderChanged, folder);
    }
}

}  // namespace

RelistPacer::Clock::duration RelistPacer::interval(size_t entries) {
    using namespace std::chrono_literals;
    return entries > kLargeFolder ? Clock::duration(1000ms) : Clock::duration(250ms);
}

int RelistPacer::waitMs(Clock::time_point now, size_t entries) const {
    if (!pending) return -1;
    if (!last) return 0;
    auto left = *last + interval(entries) - now;
    if (left <= Clock::duration::zero()) return 0;
    // Rounded up, so that the wait never ends just before the change is due.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

bool RelistPacer::takeDue(Clock::time_point now, size_t entries, uint64_t watch) {
    if (pending && pendingWatch != watch) pending = false;
    if (!pending || waitMs(now, entries) != 0) return false;
    pending = false;
    last = now;
    return true;
}

LiveFolder::~LiveFolder() {
    if (monitor) platform::closeFolderMonitor(*monitor);
    if (thread.joinable()) thread.join();
}

bool watchFolder(LiveFolder& live, const util::Emitter& e, const std::string& folder) {
    auto native = folder.empty() ? std::optional(platform::NativePath()) : platform::toNativePath(folder);
    if (!native) {
        watchNativeFolderAs(live, e, platform::NativePath(), "");
        return false;
    }
    return watchNativeFolderAs(live, e, *native, folder);
}

bool watchNativeFolderAs(LiveFolder& live, const util::Emitter& e, const platform::NativePath& native,
                         const std::string& folder) {
    if (!live.monitor) {
        if (native.empty()) return true;
        live.monitor = platform::openFolderMonitor();
        if (!live.monitor) return false;
        live.thread = std::thread(run, std::ref(live), std::cref(e));
    }
    // Counted before the monitor turns to the new folder: a change seen from then on may be one
    // of the new folder, and is never dropped as one of the old.
    {
        util::MutexLock lk(live.mu);
        if (live.folder != folder) {
            live.entries = 0;
            ++live.watchCount;
        }
    }
    bool ok = static_cast<bool>(platform::watchNativeFolder(*live.monitor, native));
    if (!ok)
        platform::ignoreFailure(platform::watchNativeFolder(*live.monitor, platform::NativePath()),
                                "an empty path only ends the watch");
    util::MutexLock lk(live.mu);
    live.folder = ok ? folder : std::string();
    return ok;
}

void noteListed(LiveFolder& live, const std::string& folder, size_t entries) {
    util::MutexLock lk(live.mu);
    if (!live.folder.empty() && live.folder == folder) live.entries = entries;
}
