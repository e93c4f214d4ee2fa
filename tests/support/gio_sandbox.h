#pragma once
// A private XDG data folder for the whole test run, set before GLib first reads it: the home
// trash lives in it, and a recording application is the default for text files, folders and the
// trash, so that tests can see what the system was asked to open.
#include <string>
#include <vector>

namespace gio_sandbox {
// The folder used as XDG_DATA_HOME.
std::string dataHome();
// The home trash folder in it.
std::string homeTrash();
// The URIs the recording application was started with, waiting up to `seconds` until at least
// `atLeast` have arrived.
std::vector<std::string> opened(size_t atLeast, double seconds = 5);
void clearOpened();
}  // namespace gio_sandbox
