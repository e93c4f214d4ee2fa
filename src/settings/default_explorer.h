#pragma once
// Registration of the program as the user's handler for opening folders and drives; the settings
// remember whether it is in place.
#include <string>

#include "platform/native_path.h"
#include "settings/config.h"

// Registers the program at `exe`: "ok", "error: cannot resolve executable path" when the path is
// empty, or "error: " and the system's message when the handler could not
// be written (then nothing else changes).
std::string setDefaultExplorer(Settings& s, const platform::NativePath& exe);
// Removes the user's folder-handler choice so the system's default comes back; always "ok".
std::string unsetDefaultExplorer(Settings& s);
// What the settings remember; the system's state is not read.
bool isDefaultExplorer(Settings& s);
