#include "host/window_launches.h"

#include <algorithm>

#include "fs/handoffs.h"
#include "platform/env.h"
#include "platform/item_status.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "platform/temp_file.h"

namespace {

constexpr const char* kMarkPrefix = "oskeli-window-";
constexpr const char* kMarkSuffix = ".wait";

bool isMarkName(const std::string& name) {
    return name.rfind(kMarkPrefix, 0) == 0 && name.size() > std::char_traits<char>::length(kMarkPrefix) + 5 &&
           name.ends_with(kMarkSuffix);
}

}  // namespace

WindowLaunch launchWindow(WindowLaunches& launches, const std::string& path, std::vector<std::string> hostOptions,
                  std::vector<platform::NativePath>& tempFiles) {
    auto now = std::chrono::steady_clock::now();
    std::erase_if(launches.waiting, [&](const WindowLaunches::Launch& l) {
        return now - l.started >= launches.waitLimit || !platform::itemExists(l.mark, platform::FollowLinks::No);
    });
    if (launches.waiting.size() >= kMaxWaitingWindows) return WindowLaunch::TooMany;
    auto mark = platform::writeTempFile(platform::tempDir(), std::string(kMarkPrefix) + "*" + kMarkSuffix, "");
    if (!mark) return WindowLaunch::Failed;
    hostOptions.push_back(kWindowMarkOption + mark->text());
    auto argv = newWindowCommand(path, hostOptions);
    bool started = !argv.empty() &&
                   (launches.spawn ? launches.spawn(argv) : platform::spawnDetached(argv, platform::NativePath()).ok());
    if (!started) {
        platform::removeFile(*mark);
        return WindowLaunch::Failed;
    }
    tempFiles.push_back(*mark);
    launches.waiting.push_back({*std::move(mark), now});
    return WindowLaunch::Started;
}

void releaseWindowMark(const platform::NativePath& mark) {
    if (mark.empty() || !isMarkName(mark.name())) return;
    auto folder = platform::realPath(mark.parent());
    auto temp = platform::realPath(platform::tempDir());
    if (!folder || !temp || *folder != *temp) return;
    platform::removeFile(mark);
}
