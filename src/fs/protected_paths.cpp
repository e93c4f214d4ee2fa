#include "fs/protected_paths.h"

#include <cctype>

#include "fs/path_parts.h"
#include "platform/paths.h"
#include "settings/config.h"

namespace {

// "C:", "C:\" or "\" once cleaned: a drive root, known to this machine or not; or a network
// share's root ("\\server\share"), a drive of its own.
bool spelledAsDriveRoot(const std::string& clean) {
    if (clean == "\\") return true;
    if (size_t share = platform::uncRootLength(clean); share && share == clean.size()) return true;
    if (clean.size() < 2 || clean.size() > 3 || clean[1] != ':' || !std::isalpha(static_cast<unsigned char>(clean[0])))
        return false;
    return clean.size() == 2 || clean[2] == '\\';
}

}  // namespace

bool isProtectedFolder(const std::string& windowsPath) {
    if (windowsPath.empty()) return false;
    if (spelledAsDriveRoot(platform::cleanPath(windowsPath))) return true;
    const auto native = platform::toNativePath(windowsPath);
    if (!native) return false;
    for (const auto& d : platform::drives())
        if (*native == d.nativeRoot) return true;
    const auto home = platform::toNativePath(homeDir());
    return home && *native == *home;
}
