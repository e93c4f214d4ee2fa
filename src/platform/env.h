#pragma once
#include <string>

#include "platform/native_path.h"

namespace platform {
// The value of an environment variable, "" when unset.
std::string env(const char* name);
bool envSet(const char* name);
// Sets an environment variable of this process (and of the programs it starts); nullptr unsets it.
void setEnv(const char* name, const char* value);
// True when a desktop display is available to open a window on.
bool hasDisplay();
// The user's temporary folder.
NativePath tempDir();
}  // namespace platform
