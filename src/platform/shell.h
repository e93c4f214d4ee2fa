#pragma once
// Handing items to other programs: the default application, a terminal, a new process.
#include <string>
#include <vector>

namespace platform {

// The system's trash view, as a location openDefault accepts.
inline constexpr const char* kTrashLocation = "trash:///";

// Opens a native path, or the location kTrashLocation, with the default application for it.
// Returns as soon as the application was asked to start; false when none could be started.
bool openDefault(const std::string& nativePathOrLocation);

// Opens an http or https address in the user's web browser; false for any other address or when
// no browser could be started.
bool openWebPage(const std::string& url);

// Starts a program with exactly these arguments (argv[0] found on the executable search path
// unless it holds a "/"), in the folder `cwd` ("" keeps this process's folder), without a shell
// and without waiting for it. False when it could not be started.
bool spawnDetached(const std::vector<std::string>& argv, const std::string& cwd);

// The native path of the running executable, "" when unknown.
std::string selfExecutable();

// Starts the user's terminal emulator in the native folder: x-terminal-emulator, else the first
// common one found. The folder is only the new process's working folder, never an argument.
bool openTerminalIn(const std::string& nativeFolder);

}  // namespace platform
