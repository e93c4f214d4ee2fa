#pragma once
// Starting other programs on an item. Paths are Windows-form (see platform/paths.h).
#include <string>
#include <vector>

// The user's terminal emulator in the folder: the path itself when it is a folder, otherwise (a
// file, or a path that cannot be read) its parent folder. False when no terminal program could
// be started there.
bool openTerminal(const std::string& path);

// A second process of this program, given the host options and then the folder as the only page
// argument (after "--", so that a folder named like an option stays a folder).
void openInNewWindow(const std::string& path, const std::vector<std::string>& hostOptions = {});
// The command line openInNewWindow starts; empty when this program's path is unknown or the
// folder holds a NUL.
std::vector<std::string> newWindowCommand(const std::string& path, const std::vector<std::string>& hostOptions);
