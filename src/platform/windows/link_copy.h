#pragma once
// How copyLink copies a link on Windows. Making a symbolic link needs the privilege to create
// symbolic links or Developer Mode, which an ordinary user has neither of; a junction or mount
// point cannot be made anew as a symbolic link at all. copyLink then answers not_supported, and
// the copy takes what the link points to, as Windows Explorer does for such a user.
#include <windows.h>

namespace platform::win {

enum class LinkCopy { AsLink, AsTarget };

// A symbolic link is tried as a link; every other reparse point is copied as its target.
LinkCopy linkCopyFor(DWORD reparseTag);

// True for an error of CreateSymbolicLinkW that says this user or this volume can make no such
// link (rather than that the copy cannot go on): no privilege, a system that knows no
// unprivileged creation, a file system without reparse points.
bool linkRefused(DWORD error);

}  // namespace platform::win
