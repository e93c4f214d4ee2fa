#pragma once
// Secrets of the user (a proxy's password) kept by the system, never in the program's files:
// Linux: the desktop's Secret Service (GNOME Keyring, KWallet) through libsecret; Windows: the
// Credential Manager (generic credentials of the user, "Oskeli File Explorer/<name>").
#include <string>

#include "platform/result.h"

namespace platform {

// Keeps `secret` under `name`, replacing what was there; fails when the system has no store
// (no Secret Service running) or refuses.
Status storeSecret(const std::string& name, const std::string& secret);
// The secret kept under `name`; no_such_file_or_directory when none is.
Result<std::string> readSecret(const std::string& name);
// Forgets the secret kept under `name`; success when none was kept.
Status removeSecret(const std::string& name);

}  // namespace platform
