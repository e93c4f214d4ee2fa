#include "platform/browser_hosts.h"

#include "platform/env.h"
#include "platform/item_status.h"

namespace platform {

Status pointBrowserKey(const BrowserHostPlace&) { return {}; }

std::vector<BrowserHostPlace> browserHostPlaces(const std::string& name) {
    std::string home = env("HOME");
    if (home.empty()) return {};
    std::string config = env("XDG_CONFIG_HOME");
    if (config.empty()) config = home + "/.config";
    struct Browser {
        const char* id;
        std::string folder;
        bool firefox;
    };
    const Browser browsers[] = {
        {"chromium", config + "/chromium", false},
        {"google-chrome", config + "/google-chrome", false},
        {"google-chrome-beta", config + "/google-chrome-beta", false},
        {"microsoft-edge", config + "/microsoft-edge", false},
        {"brave", config + "/BraveSoftware/Brave-Browser", false},
        {"vivaldi", config + "/vivaldi", false},
        {"firefox", home + "/.mozilla", true},
    };
    std::vector<BrowserHostPlace> out;
    for (const auto& b : browsers) {
        auto st = itemStatus(NativePath::fromSystem(b.folder), FollowLinks::Yes);
        if (!st || st->type != ItemType::Folder) continue;
        std::string sub = b.firefox ? "/native-messaging-hosts/" : "/NativeMessagingHosts/";
        out.push_back({b.id, b.firefox, NativePath::fromSystem(b.folder + sub + name + ".json"), ""});
    }
    return out;
}

}  // namespace platform
