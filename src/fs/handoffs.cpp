#include "fs/handoffs.h"

#include "fs/path_parts.h"
#include "platform/item_status.h"
#include "platform/paths.h"
#include "platform/shell.h"

bool openTerminal(const std::string& path) {
    auto native = platform::toNativePath(path);
    if (!native || !platform::isFolderAt(*native, platform::FollowLinks::Yes))
        native = platform::toNativePath(parentFolder(path));
    return native && platform::openTerminalIn(*native);
}

std::vector<std::string> newWindowCommand(const std::string& path, const std::vector<std::string>& hostOptions) {
    auto exe = platform::selfExecutable();
    if (!exe || path.find('\0') != std::string::npos) return {};
    std::vector<std::string> argv{exe->text()};
    argv.insert(argv.end(), hostOptions.begin(), hostOptions.end());
    argv.push_back("--");
    argv.push_back(path);
    return argv;
}

void openInNewWindow(const std::string& path, const std::vector<std::string>& hostOptions) {
    auto argv = newWindowCommand(path, hostOptions);
    if (!argv.empty())
        platform::ignoreFailure(platform::spawnDetached(argv, platform::NativePath()),
                                "a window that does not open leaves nothing behind and is not reported");
}
