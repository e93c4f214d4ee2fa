#pragma once
// The shell operations that move items to the Recycle Bin.
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/recycle_plan.h"

namespace platform::win {

// One IFileOperation for all of `items` (absolute paths in the form shellPathForm gives), with
// the flags of kRecycleOperationFlags and a RecycleSink: an item the Recycle Bin cannot take is
// refused, never destroyed. Nothing when the operation cannot be created or set up here (then
// nothing was touched).
std::optional<std::vector<Recycled>> recycleWithFileOperation(const std::vector<std::wstring>& items);

// SHFileOperationW with kShellDeleteFlags, for where IFileOperation cannot be had: one call for
// the list, then one for each item it left. It cannot tell a recycled item from a destroyed one,
// so items on a drive without a Recycle Bin (a network drive) are refused beforehand.
std::vector<Recycled> recycleWithShellCall(const std::vector<std::wstring>& items);

// IFileOperation where it can be had, else SHFileOperationW.
std::vector<Recycled> recycleWithShell(const std::vector<std::wstring>& items);

}  // namespace platform::win
