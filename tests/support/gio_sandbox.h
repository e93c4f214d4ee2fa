#pragma once
// Private XDG data and config folders for the whole test run, set before GLib first reads them:
// the home trash lives in the data folder, and a recording application is the default for text
// files, folders, the trash and web pages (in the data folder's legacy mimeapps.list, below the
// user's own choices in the config folder), so that tests can see what the system was asked to
// open.
#include <string>
#include <vector>

namespace gio_sandbox {
// The folder used as XDG_DATA_HOME.
std::string dataHome();
// The folder used as XDG_CONFIG_HOME, empty at the start.
std::string configHome();
// The home trash folder in the data folder.
std::string homeTrash();
// The URIs the recording application was started with, waiting up to `seconds` until at least
// `atLeast` have arrived.
std::vector<std::string> opened(size_t atLeast, double seconds = 5);
void clearOpened();
}  // namespace gio_sandbox
