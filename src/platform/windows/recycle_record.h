#pragma once
// What a "$I" record of a Recycle Bin may name as an item's original place. A removable drive's
// Recycle Bin is written by whoever had the drive: its records are trusted only to name a place
// on that drive.
#include <string>

namespace platform::win {

// True when `path` is a plain absolute path on drive `drive` ("X:\..." with that letter, either
// case): no "..", "." or empty element (nor one of dots and blanks, which Windows reads as "."
// or ".."), no other drive, share, device or "\\?\" form, no ":" past the drive (a stream), and a
// name after the root.
bool recordedOriginFits(const std::wstring& path, wchar_t drive);

// The last element of a recorded path, "" when there is none that can be a name.
std::wstring recordedName(const std::wstring& path);

}  // namespace platform::win
