#pragma once
// Reading a folder's entries with FindFirstFileExW: the name, attributes, length and times of
// every entry come with the listing, so no entry needs a call of its own.
#include <windows.h>

#include <functional>
#include <string_view>
#include <system_error>

#include "platform/attributes.h"

namespace platform::win {

// Calls `each` with every entry of the native folder except "." and ".."; the error when the
// folder cannot be read completely.
std::error_code forEachEntry(std::string_view nativeFolder, const std::function<void(const WIN32_FIND_DATAW&)>& each);

// The listing's description of an entry: a directory link or junction is a folder that is also a
// reparse point, with no length.
FileInfo fileInfoOf(const WIN32_FIND_DATAW& d);
// The same from an open item's information.
FileInfo fileInfoOf(const BY_HANDLE_FILE_INFORMATION& info);

}  // namespace platform::win
