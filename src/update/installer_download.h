#pragma once
// Downloading the installer of a newer version through the download manager.
#include <string>

#include "downloads/download.h"
#include "util/emit.h"

// The file name for an installer address: its last path element without query or fragment, only
// ASCII letters, digits, blank, "(", ")", "-", "." and "_" kept; a fixed name when nothing is left.
std::string installerFileName(const std::string& url);

// True when the address answers a short ranged GET (redirects not followed) with 200 or 206 and
// not with a web page.
bool servesInstaller(const std::string& url);

// Starts the installer's download into the update folder of the temporary folder; when the
// address does not serve an installer, opens the update page in the browser instead. The outcome
// is told by "error_toast". The installer is never started by the program.
void downloadUpdate(Downloads& dl, const util::Emitter& e, const std::string& url, const std::string& pageUrl);
