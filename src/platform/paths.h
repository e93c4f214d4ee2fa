#pragma once
// The Windows path namespace on this system. Above platform/, host and page speak Windows paths
// ("C:\Users\me\a.txt"); these functions map them onto native paths and back.
//
// C:\ is "/". Each further mounted volume of the user (under /media, /run/media, /mnt) gets the
// next free letter, D:, E:, ..., in mount order; a native path maps to the drive of its longest
// matching mount. Accepted on input: drive letters in either case, "/" as well as "\", a rooted
// path without a drive ("\tmp" is C:\tmp) and a POSIX absolute path ("/srv" is C:\srv).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/native_path.h"

namespace platform {

struct Drive {
    char letter;             // 'C', 'D', ...
    NativePath nativeRoot;   // "/", "/media/me/USB", ...
};

// The drives in letter order; C: first.
std::vector<Drive> drives();

// Native absolute path to its Windows form ("/home/me" -> "C:\home\me").
std::string toWindows(std::string_view nativePath);

// The page path's native form. Nothing for what cannot be mapped (UNC paths, an unknown drive
// letter, and relative paths (".", "a\b", "..", "C:a", ""), which would otherwise name something
// below wherever this process happens to run) and for text holding a NUL character, which no
// file name can hold and which system calls would cut at.
std::optional<NativePath> toNativePath(std::string_view path);
// The Windows form of a native path, for the page.
inline std::string toWindows(const NativePath& path) { return toWindows(std::string_view(path.text())); }

// Lexical cleaning in Windows form: one separator, "." and ".." resolved, "/" turned into "\".
std::string cleanPath(std::string_view path);

// The length of the "\\server\share" root of a UNC path (either separator, both names present),
// 0 for every other path. Such a root is its own parent: cleaning never climbs above it.
size_t uncRootLength(std::string_view path);

// Joins and cleans: joinPath("C:\a", "b") == "C:\a\b".
std::string joinPath(std::string_view base, std::string_view name);

// Native path texts (declared in native_path.h): the only place that knows the system's separator
// and root. joinNative("/a", "b") == "/a/b", joinNative("/", "b") == "/b"; nativeParentOf gives the
// folder holding the item, trailing separators ignored (the root is its own parent, a bare name's
// parent is "."); nativeNameOf the item's own name.
// True for a path that names the same item from any working folder.
bool isAbsoluteNative(std::string_view nativePath);

// A Linux name holding a backslash has no Windows form; such entries are left out of listings.
inline bool representableName(std::string_view name) { return name.find('\\') == std::string_view::npos; }

}  // namespace platform
