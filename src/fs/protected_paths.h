#pragma once
// Folders that are never deleted, renamed or moved away as a whole: drive roots and the user's
// home folder. Paths are Windows-form (see platform/paths.h).
#include <string>

// True for a drive root in any spelling ("C:\", "c:", "C:/", "\", "C:\a\..", a volume's mount
// folder reached through another drive), a network share's root ("\\server\share") and the home
// folder itself, compared after lexical cleaning. Folders inside them are not protected.
bool isProtectedFolder(const std::string& windowsPath);
