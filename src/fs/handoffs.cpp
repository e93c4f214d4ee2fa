#include "fs/handoffs.h"

#include <sys/stat.h>

#include "fs/path_parts.h"
#include "platform/shell.h"

void openTerminal(const std::string& path) {
    std::string native = nativePath(path);
    struct stat st;
    if (native.empty() || ::stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) native = nativePath(parentFolder(path));
    if (!native.empty()) platform::openTerminalIn(native);
}

void openInNewWindow(const std::string& path, const std::vector<std::string>& hostOptions) {
    std::string exe = platform::selfExecutable();
    if (exe.empty() || path.find('\0') != std::string::npos) return;
    std::vector<std::string> argv{exe};
    argv.insert(argv.end(), hostOptions.begin(), hostOptions.end());
    argv.push_back("--");
    argv.push_back(path);
    platform::spawnDetached(argv, "");
}
