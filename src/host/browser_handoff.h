#pragma once
// Downloads from the browsers: the profile's hand-off channel, on which the browsers' native
// messaging host (oskeli-browser-host) brings the links the extension sends, and the host
// manifests that tell each browser found where that host is.
#include <string>

struct App;

// Listens on the channel (nothing when another program of this profile does already): each
// accepted message's links wait for the page, which "downloads_offered" tells to take them.
void listenForBrowsers(App& app);

// The native messaging host manifest for the host program at `hostPath`: Chromium-based
// browsers name the extension by its origin, Firefox by its id.
std::string browserHostManifest(const std::string& hostPath, bool firefox);

// Writes the manifest for each browser of the user that the host program, next to this
// program's executable, is for; nothing when that program is missing.
void registerBrowserHosts();
