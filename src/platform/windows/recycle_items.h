#pragma once
// Native paths to the Recycle Bin through a shell run (recycle_plan.h): each made absolute, given
// in a form the shell takes, and answered for on its own.
#include <vector>

#include "platform/native_path.h"
#include "platform/result.h"
#include "platform/windows/recycle_plan.h"

namespace platform::win {

// Answers per path: success when it is in the Recycle Bin and gone from its place;
// invalid_argument for an empty path or one holding a NUL, the status error of a missing one,
// filename_too_long when no form of it fits the shell's calls, not_supported when the Recycle
// Bin cannot take it (it is left where it is), io_error when the shell could not move it.
std::vector<Status> recycleItems(const std::vector<NativePath>& paths, const RecycleRun& run);

}  // namespace platform::win
