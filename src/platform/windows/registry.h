#pragma once
// Keys and string values under HKEY_CURRENT_USER. Every call closes the keys it opens.
#include <optional>
#include <string>

namespace platform::win {

// Creates the key (or opens it) and sets its default value; 0 or the Win32 error.
long setKeyDefault(const std::wstring& path, const std::wstring& value);
// The same for a named value; an empty name is the default value.
long setKeyValue(const std::wstring& path, const std::wstring& name, const std::wstring& value);
// Deletes the key's default value; nothing when the key cannot be opened.
void deleteDefaultValue(const std::wstring& path);
// Deletes the key with every subkey below it; errors are ignored.
void deleteKeyRecursive(const std::wstring& path);
// A string value of the key; nothing when the key or the value is missing.
std::optional<std::wstring> keyValue(const std::wstring& path, const std::wstring& name);

}  // namespace platform::win
