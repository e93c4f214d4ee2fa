#pragma once
// Where the page can go: drive roots, the user's well-known folders, the space of a volume.
// Paths are Windows-form (see platform/paths.h).
#include <cstdint>
#include <string>
#include <vector>

struct driveInfo {
    uint64_t Total = 0;  // bytes; both 0 when the volume cannot be queried
    uint64_t Free = 0;   // all free bytes, not only those left to the user
};

// The drive roots that answer a status query, in letter order; "C:\" when none does.
std::vector<std::string> getDrives();

// The folder for "desktop", "downloads", "documents", "pictures", "videos" or "music" (exact
// keys): the home folder's own sub-folder when it exists, else the shell's location, else (for
// "downloads") the home folder joined with "Downloads" or the home folder itself. Any other key
// ("home", say) gives the home folder.
std::string getSpecialFolder(const std::string& key);

// The shell's current location of a folder id (CSIDL), "" when it has none.
std::string shGetFolderPath(int csidl);

// The volume root of a path ("C:\" for C:, C:x or C:\x; a rooted path without a drive is on
// C:; "\\server\share\" for a network path), "" for a relative path or a server without a share.
std::string volumeRoot(const std::string& path);

// A path as every listing names it: the drive form of a typed Windows or POSIX path ("/tmp" is
// C:\tmp, a path inside a mounted volume is on that volume's letter), cleaned, without a trailing
// separator except on a drive root. "" for what has no drive form (relative and UNC paths).
std::string normalizePath(const std::string& path);

// What a typed path names: "folder" (a drive root, or a link to a folder, too), "file" (anything
// else that is there), "" when nothing is there or the path has no native form.
std::string pathKind(const std::string& path);

driveInfo getDriveInfo(const std::string& path);
std::string encodeDriveInfo(const driveInfo& d);  // {"total":...,"free":...}
