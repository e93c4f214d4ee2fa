#pragma once
// UTF-8 at the platform interface, UTF-16 at the system call.
#include <string>
#include <string_view>

namespace platform::win {

// UTF-16 of UTF-8 text; ill-formed bytes become U+FFFD.
std::wstring widen(std::string_view utf8);
// UTF-8 of UTF-16 text; unpaired surrogates become U+FFFD.
std::string narrow(std::wstring_view utf16);
// False when the text holds bytes that are no UTF-8 (or an encoded surrogate): such a name has no
// UTF-16 form, and widening it would name another item.
bool isWellFormedUtf8(std::string_view text);

// The wide form of a native path for a system call: "/" becomes "\", and an absolute path long
// enough to reach the old 260-character limit gets the "\\?\" (or "\\?\UNC\") prefix, which lifts
// it. Such a path is taken literally, so "." and ".." are resolved first.
std::wstring systemPath(std::string_view nativePath);

}  // namespace platform::win
