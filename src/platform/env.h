#pragma once
#include <string>

#include "platform/native_path.h"

namespace platform {
// The value of an environment variable, "" when unset.
std::string env(const char* name);
bool envSet(const char* name);
// True when a desktop display is available to open a window on.
bool hasDisplay();
// The user's temporary folder.
NativePath tempDir();
}  // namespace platform
