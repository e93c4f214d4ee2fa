#include "platform/system_folders.h"

namespace platform {
// Windows has no such folders in its drives' namespace; the listing's own skipped folders
// ("System Volume Information", "$RECYCLE.BIN") are left out by name.
std::vector<std::string> systemFolders() { return {}; }
}  // namespace platform
