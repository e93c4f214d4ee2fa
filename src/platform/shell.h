#pragma once
// Handing items to other programs: the default application, a terminal, a new process.
#include <string>
#include <vector>

#include "platform/native_path.h"
#include "platform/result.h"

namespace platform {

// Opens the item with the default application for it. Returns as soon as the application was
// asked to start; fails when none could be started.
Status openDefault(const NativePath& path);

// Whether the system has an "Open with" chooser that openWithChooser shows (Windows: the shell's;
// on Linux the desktop window brings its own).
bool hasOpenWithChooser();

// Shows the system's "Open with" chooser for the file and starts the program the user picks there.
// Waits until the chooser closes, so call it from a thread of its own. operation_canceled when the
// user closed it without a choice, no_such_file_or_directory for a missing file, is_a_directory for
// a folder, not_supported where there is no chooser (or the system's is a stub).
Status openWithChooser(const NativePath& file);

// Opens the system's own view of the trash, as openDefault does.
Status openTrashView();

// Opens an http or https address in the user's web browser; invalid_argument for any other
// address, else fails when no browser could be started.
Status openWebPage(const std::string& url);

// Starts a program with exactly these arguments (argv[0] found on the executable search path
// unless it holds a "/"), in the folder `cwd` (an empty path keeps this process's folder), without
// a shell and without waiting for it. Fails when it could not be started.
Status spawnDetached(const std::vector<std::string>& argv, const NativePath& cwd);
// The same for a program that is to outlive this one and everything that started it: none of
// this process's standard streams (a caller's streams may carry a protocol the program's output
// would break), a session of its own on Linux (so the group this process's starter ends goes
// without it), out of this process's job on Windows where the job lets it go (the browsers end
// a native messaging host's job with it).
Status spawnOnItsOwn(const std::vector<std::string>& argv);

// The path of the running executable.
Result<NativePath> selfExecutable();
// The program `name` in the running executable's folder, with the executable's ending (".exe"
// on Windows); nothing when the running executable's path is unknown.
Result<NativePath> programBeside(const std::string& name);

// Starts the user's terminal emulator in the folder: x-terminal-emulator, else the first common
// one found. The folder is only the new process's working folder, never an argument.
Status openTerminalIn(const NativePath& folder);

}  // namespace platform
