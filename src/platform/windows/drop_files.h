#pragma once
// The file list other Windows programs take from the clipboard and from a drag (CF_HDROP).
#include <windows.h>

#include <string>
#include <vector>

#include "platform/native_path.h"

namespace platform::win {

// The CF_HDROP block of `files`: a DROPFILES header (the list at offset 20, no drop point, wide
// text) and each absolute path in UTF-16 with one NUL unit, the list ended by one more NUL unit.
// A path long enough to need it carries the "\\?\" prefix. Relative paths and paths holding a
// NUL are left out; "" when none is left.
std::string dropFilesBlock(const std::vector<NativePath>& files);

// The bytes in a movable global memory block the caller owns; nullptr when memory runs out.
HGLOBAL globalCopy(const std::string& bytes);

}  // namespace platform::win
