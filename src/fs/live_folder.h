#pragma once
// Live folders: the folder the page shows is watched, and "folder_changed" (with the folder's
// path as the page gave it) tells the page to list it again. Bursts are coalesced: at most one
// signal per 250 ms, and at most one per second while a folder of more than 10,000 entries keeps
// changing.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/folder_monitor.h"
#include "util/emit.h"
#include "util/mutex.h"

// Decides when a change may be announced. Pure: time comes in as an argument. A change is seen
// while one folder is watched (`watch`: LiveFolder::watchCount then); once another folder is
// watched, a change of the one before that is still held back is dropped, not announced under
// the new folder's name (which would list that folder again for nothing).
struct RelistPacer {
    using Clock = std::chrono::steady_clock;
    bool pending = false;                  // a change not announced yet
    uint64_t pendingWatch = 0;             // the watch it was seen under
    std::optional<Clock::time_point> last;  // when the last announcement went out

    static Clock::duration interval(size_t entries);
    void changed(uint64_t watch = 0) {
        pending = true;
        pendingWatch = watch;
    }
    // Milliseconds until the pending change may go out (0: now); -1 when nothing is pending.
    int waitMs(Clock::time_point now, size_t entries) const;
    // True when a pending change of the folder watched now (`watch`) is due at `now`; it then
    // counts as announced.
    bool takeDue(Clock::time_point now, size_t entries, uint64_t watch = 0);
};

struct LiveFolder {
    platform::FolderMonitorPtr monitor;  // opened with the first watch
    std::thread thread;                  // waits for changes and emits
    util::Mutex mu;
    std::string folder GUARDED_BY(mu);       // as the page named it; empty: nothing watched
    uint64_t watchCount GUARDED_BY(mu) = 0;  // how many times another folder was watched
    std::atomic<size_t> entries{0};      // size of the folder's last listing
    ~LiveFolder();
};

// Watches `folder` (a Windows path; "" stops watching) in place of the folder watched before.
// False when it cannot be watched (missing, not a folder, no monitor): nothing is watched then.
bool watchFolder(LiveFolder& live, const util::Emitter& e, const std::string& folder);

// Watches the native folder `nativeFolder` in place of the folder watched before; its changes are
// announced under `announcedAs` (a name the page knows it by).
bool watchNativeFolderAs(LiveFolder& live, const util::Emitter& e, const platform::NativePath& nativeFolder,
                         const std::string& announcedAs);

// Tells the pacer how large the watched folder is, after `folder` was listed with `entries`
// entries (ignored for any other folder).
void noteListed(LiveFolder& live, const std::string& folder, size_t entries);
