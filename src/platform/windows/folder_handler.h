#pragma once
// The command the folder handler registers for folders and drives.
#include <string>

#include "platform/native_path.h"

namespace platform::win {

// The quoted executable and "%1" in quotes: the shell puts the folder or drive there as it is
// ("C:\" for a drive, read back whole by splitCommandLine).
std::wstring folderOpenCommand(const NativePath& exePath);

}  // namespace platform::win
