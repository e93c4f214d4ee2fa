#pragma once
// Starting other programs on an item. Paths are Windows-form (see platform/paths.h).
#include <string>

// The user's terminal emulator in the folder: the path itself when it is a folder, otherwise (a
// file, or a path that cannot be read) its parent folder.
void openTerminal(const std::string& path);

// A second process of this program, given the folder as its only argument.
void openInNewWindow(const std::string& path);
