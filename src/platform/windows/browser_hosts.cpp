#include "platform/browser_hosts.h"

#include "platform/env.h"
#include "platform/item_status.h"
#include "platform/windows/registry.h"
#include "platform/windows/text_wide.h"
#include "platform/windows/win_error.h"

namespace platform {

Status pointBrowserKey(const BrowserHostPlace& place) {
    long err = win::setKeyDefault(win::widen(place.registryKey), win::widen(place.manifest.text()));
    return err == 0 ? Status() : Status(win::errorOf(static_cast<unsigned long>(err)));
}

std::vector<BrowserHostPlace> browserHostPlaces(const std::string& name) {
    std::string local = env("LOCALAPPDATA"), roaming = env("APPDATA");
    if (local.empty()) return {};
    struct Browser {
        const char* id;
        std::string folder;  // the browser's user data, there when the user has the browser
        const char* key;     // under HKEY_CURRENT_USER, without the host's name
        bool firefox;
    };
    const Browser browsers[] = {
        {"google-chrome", local + "\\Google\\Chrome\\User Data", "Software\\Google\\Chrome\\NativeMessagingHosts",
         false},
        {"chromium", local + "\\Chromium\\User Data", "Software\\Chromium\\NativeMessagingHosts", false},
        {"microsoft-edge", local + "\\Microsoft\\Edge\\User Data", "Software\\Microsoft\\Edge\\NativeMessagingHosts",
         false},
        {"brave", local + "\\BraveSoftware\\Brave-Browser\\User Data",
         "Software\\BraveSoftware\\Brave-Browser\\NativeMessagingHosts", false},
        {"vivaldi", local + "\\Vivaldi\\User Data", "Software\\Vivaldi\\NativeMessagingHosts", false},
        {"firefox", roaming.empty() ? std::string() : roaming + "\\Mozilla\\Firefox",
         "Software\\Mozilla\\NativeMessagingHosts", true},
    };
    // One manifest for every Chromium-based browser and one for Firefox, which differ in how
    // they name the extension.
    const std::string folder = local + "\\Oskeli File Explorer\\NativeMessagingHosts\\";
    std::vector<BrowserHostPlace> out;
    for (const auto& b : browsers) {
        if (b.folder.empty()) continue;
        auto st = itemStatus(NativePath::fromSystem(b.folder), FollowLinks::Yes);
        if (!st || st->type != ItemType::Folder) continue;
        out.push_back({b.id, b.firefox,
                       NativePath::fromSystem(folder + (b.firefox ? "firefox-" : "chromium-") + name + ".json"),
                       std::string(b.key) + "\\" + name});
    }
    return out;
}

}  // namespace platform
