#pragma once
// Downloading the installer of a newer version through the download manager.
#include <functional>
#include <string>

#include "util/emit.h"

// The file name for an installer address: its last path element without query or fragment, only
// ASCII letters, digits, blank, "(", ")", "-", "." and "_" kept; a fixed name when nothing is left.
std::string installerFileName(const std::string& url);

// True when the address answers a short ranged GET (redirects not followed) with 200 or 206 and
// not with a web page.
bool servesInstaller(const std::string& url);

// Adds a download of `url`, saved as `name` in `folder` (Windows form), to the download manager.
using StartDownload =
    std::function<void(const std::string& url, const std::string& name, const std::string& folder)>;

// Starts the installer's download into the update folder of the temporary folder through
// `start`; when the address does not serve an installer, opens the update page in the browser
// instead. The outcome is told by "error_toast". The installer is never started by the program.
void downloadUpdate(const util::Emitter& e, const std::string& url, const std::string& pageUrl,
                    const StartDownload& start);
