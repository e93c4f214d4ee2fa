#pragma once
// Change notification for one folder at a time (inotify here). The monitor only says that the
// folder's entries changed; what changed is read again by listing the folder.
#include <memory>
#include <string>

#include "platform/native_path.h"
#include "platform/result.h"

namespace platform {

struct FolderMonitor;  // owned through FolderMonitorPtr; one watch at a time

struct FolderMonitorDeleter {
    void operator()(FolderMonitor* m) const;
};
using FolderMonitorPtr = std::unique_ptr<FolderMonitor, FolderMonitorDeleter>;

// A monitor watching nothing yet; null when the system refuses one (out of watches, ...).
FolderMonitorPtr openFolderMonitor();

// Watches `folder` instead of the one watched before (an empty path watches nothing). Entries
// created, removed, renamed or written in it count as changes, and so does the folder itself
// going away. Fails when the folder cannot be watched (then nothing is watched). May be called
// from any thread while another waits.
Status watchNativeFolder(FolderMonitor& m, const NativePath& folder);

enum class MonitorWait { changed, timedOut, closed };

// Waits up to `timeoutMs` (-1: without limit) for changes of the watched folder and takes every
// change that has arrived, however many: `changed` once for a whole burst. `closed` once
// wakeFolderMonitor was called; the monitor then stays closed.
MonitorWait waitForFolderChange(FolderMonitor& m, int timeoutMs);

// Ends every present and future wait with `closed` (any thread).
void closeFolderMonitor(FolderMonitor& m);

}  // namespace platform
