#pragma once
// Files replaced whole, so that a crash leaves either the old content or the new one.
#include <chrono>
#include <string>
#include <string_view>

#include "platform/native_path.h"
#include "platform/result.h"

namespace platform {
// Who may read a file written whole: everyone (written by the owner only), or the owner alone
// (files that hold what the user visited, such as download addresses).
enum class FileAccess { everyone, ownerOnly };

// Replaces the file atomically: writes a temporary file in the same folder, flushes it to disk and
// renames it over the target, with the permissions `access` names (independent of the umask; on
// Windows the file takes its folder's access list either way). A crash at any point
// leaves the old file or the new one, and perhaps the temporary file, named
// ".<name>.oskeli-tmp-<digits>" (one leading "." when the name has its own). The temporary file is
// locked while it is written. Without `flush` nothing is forced to disk: a killed process still
// leaves the old file or the new one, at a fraction of the cost, but a system crash may lose the
// newest version.
Status writeFileAtomic(const NativePath& path, std::string_view bytes, bool flush = true,
                       FileAccess access = FileAccess::everyone);

// The name of a temporary file of `writeFileAtomic` for the target, with the given digits.
NativePath atomicTempName(const NativePath& target, std::string_view digits);

// True when `entry` names a temporary file of `writeFileAtomic` for a target named `targetName`
// in the same folder: the current pattern, or the "<name>.tmp<digits>" of earlier versions.
bool isAtomicTempOf(std::string_view entry, const std::string& targetName);

// Removes temporary files that an interrupted `writeFileAtomic` of this target left behind: only
// names of its pattern (and the "<name>.tmp<digits>" of earlier versions) in the target's folder,
// only regular files of this user that are older than `minAge` and not locked by a save still
// running in another process. Returns how many were removed.
int removeStaleTempFiles(const NativePath& target, std::chrono::seconds minAge = std::chrono::seconds(60));
}  // namespace platform
