#pragma once
// How copyLink copies a link on Windows. Making a symbolic link needs the privilege to create
// symbolic links or Developer Mode, which an ordinary user has neither of; a junction or mount
// point cannot be made anew as a symbolic link at all. copyLink then answers not_supported, and
// the copy takes what the link points to, as Windows Explorer does for such a user.
#include <windows.h>

#include "platform/result.h"

namespace platform::win {

enum class LinkCopy { AsLink, AsTarget };

// A symbolic link is tried as a link; every other reparse point is copied as its target.
LinkCopy linkCopyFor(DWORD reparseTag);

// What copyLink answers after CreateSymbolicLinkW: `created` its answer, `error` the last error
// when it failed, `exists` whether the link is there now. not_supported (copy the target instead)
// where this user or this volume can make no such link (no privilege, a system that knows no
// unprivileged creation, a file system without reparse points) and where the call answered
// success but made nothing (wine); the error itself where the copy cannot go on.
Status symlinkOutcome(bool created, DWORD error, bool exists);

}  // namespace platform::win
