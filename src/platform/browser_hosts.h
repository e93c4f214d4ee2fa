#pragma once
// Where the browsers of this user look for native messaging hosts, and their registration.
// Linux: a manifest file in each browser's own folder (~/.config/chromium/NativeMessagingHosts,
// ~/.config/google-chrome/…, ~/.mozilla/native-messaging-hosts, …). Windows: a manifest file in
// the program's folder of the user's local application data, named by the browser's key under
// HKEY_CURRENT_USER (Software\Google\Chrome\NativeMessagingHosts\<name>, …).
#include <string>
#include <vector>

#include "platform/native_path.h"
#include "platform/result.h"

namespace platform {

struct BrowserHostPlace {
    std::string browser;      // "chromium", "google-chrome", "firefox", …
    bool firefox = false;     // its manifest names the extensions allowed by id
    NativePath manifest;      // the manifest file to write
    std::string registryKey;  // Windows: the key under HKEY_CURRENT_USER; "" on Linux
};

// The places of the browsers this user has (their profile folder exists), for the host `name`.
std::vector<BrowserHostPlace> browserHostPlaces(const std::string& name);

// Writes the manifest there (unless it holds exactly that already), making its folder, and on
// Windows points the browser's key at it.
Status registerBrowserHost(const BrowserHostPlace& place, const std::string& manifestJson);
// The system's half of it: Windows points the place's key at its manifest; Linux has nothing.
Status pointBrowserKey(const BrowserHostPlace& place);

}  // namespace platform
