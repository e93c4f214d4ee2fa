#pragma once
// Where a trashed item may go back to, read from its ".trashinfo". Anyone who can write a volume
// can write the trash on it, so its entries are trusted only to name a place on that volume.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The absolute path the "Path" value `encoded` (percent-encoded, as the trash keeps it) names for
// an item of a trash that lies in the folder `topdir`: a relative path is taken below `topdir`,
// an absolute one only when `absoluteAllowed` (the home trash). Nothing when the value does not
// decode, is empty, holds a ".." element, is absolute where that is not allowed, or names no item
// below its root.
std::optional<std::string> trashOrigin(std::string_view encoded, const std::string& topdir, bool absoluteAllowed);

// True when `target` lies inside `topdir` with the links of the part that exists now resolved:
// restoring there cannot leave the volume through a link planted on it.
bool staysInside(const std::string& target, const std::string& topdir);

}  // namespace platform
