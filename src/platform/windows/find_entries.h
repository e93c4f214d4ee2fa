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
// folder cannot be read completely. The search is closed on every way out, an exception thrown
// by `each` included.
std::error_code forEachEntry(std::string_view nativeFolder, const std::function<void(const WIN32_FIND_DATAW&)>& each);

// The kind of an entry with these attributes and, for a reparse point, this reparse tag: a link
// only for a name surrogate (isLinkTag), else a folder or a file as the directory bit says.
ItemType entryTypeOf(DWORD attributes, DWORD reparseTag);

// The listing's description of an entry: a directory link or junction is a folder that is also a
// reparse point, with no length. Any other reparse point (a cloud placeholder, a deduplicated
// file) is described as the file or folder it is, with its length, and not as a reparse point.
FileInfo fileInfoOf(const WIN32_FIND_DATAW& d);
// The same from an open item's information and its reparse tag (FileAttributeTagInfo).
FileInfo fileInfoOf(const BY_HANDLE_FILE_INFORMATION& info, DWORD reparseTag);
// The same for an item opened with links followed: a reparse point left there is no link.
FileInfo fileInfoOf(const BY_HANDLE_FILE_INFORMATION& info);

}  // namespace platform::win
