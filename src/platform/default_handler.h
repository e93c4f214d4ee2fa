#pragma once
// The user's own choice of the program that opens folders and drives.
#include <string>

#include "platform/native_path.h"

namespace platform {

// Makes the program at `exe` the handler that opens folders and drives for
// the current user: it gets one argument, the folder's path. Returns "" on success, else the
// system's message for the failure; on failure the user's current handler is left in place.
std::string setFolderHandler(const NativePath& exe);

// Removes the user's own choice of folder handler, whatever program it names, and the program's
// handler entry, so that the system's default handler opens folders again.
void resetFolderHandler();

}  // namespace platform
