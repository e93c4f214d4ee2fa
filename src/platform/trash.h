#pragma once
// The user's trash (the freedesktop Trash: the home trash, and $topdir/.Trash-$uid for items on
// other mounts).
#include <string>

namespace platform {

// Moves one native path (a relative one denotes the path under the current folder) to the
// trash. False when the trash refuses it (missing, no trash on that mount, ...).
bool moveToTrash(const std::string& nativePath);

// Removes everything from every trash the user owns: the home trash and the user's trash on each
// mounted volume. True when every trash found was cleared (an empty trash counts as cleared).
bool emptyTrash();

}  // namespace platform
