#pragma once
// The user's well-known folders as the desktop shell knows them.
#include <string>

namespace platform {

// The current location (Windows form) of a shell folder given by its Windows folder id (CSIDL:
// 16 desktop, 5 documents, 39 pictures, 14 videos, 13 music); "" when the shell knows none.
// Looked up afresh on every call.
std::string shellFolderPath(int csidl);

}  // namespace platform
