#include "fs/handoffs.h"

#include "fs/path_parts.h"
#include "platform/item_status.h"
#include "platform/shell.h"

void openTerminal(const std::string& path) {
    std::string native = nativePath(path);
    if (native.empty() || !platform::isFolderAt(native, platform::FollowLinks::Yes)) native = nativePath(parentFolder(path));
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
