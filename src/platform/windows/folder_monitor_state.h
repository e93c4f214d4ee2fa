#pragma once
// For tests: what a folder monitor holds at the moment.
#include "platform/folder_monitor.h"
#include "platform/windows/device_notices.h"

namespace platform::win {

// True while the monitor has its folder open (it lets go while the folder's volume is removed).
bool holdsWatchedFolder(FolderMonitor& m);

// The removal notices' registration of the folder watched (0: none).
DeviceWatch deviceWatchOf(FolderMonitor& m);

}  // namespace platform::win
