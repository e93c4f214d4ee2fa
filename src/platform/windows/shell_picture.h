#pragma once
// Pictures of files drawn by the shell (IShellItemImageFactory): the file's thumbnail from the
// system's thumbnail cache and handlers (pictures, videos, PDF, Office, fonts...), else its icon,
// as Explorer shows a file it has no thumbnail of.
#include <windows.h>
#include <shobjidl.h>

#include <string>

#include "platform/picture_thumbnail.h"
#include "platform/result.h"

namespace platform::win {

// What is asked of the factory, in order, until one answers.
inline constexpr SIIGBF kShellPictureAttempts[] = {SIIGBF_THUMBNAILONLY, SIIGBF_ICONONLY};

// The picture the factory draws in size × size pixels (scaled to fit) as a PNG carrying `text`;
// invalid_argument when it draws none.
Result<std::string> shellPicturePng(IShellItemImageFactory& factory, int size, const PngText& text);

// The factory of a file, with the thread in a COM apartment for as long as the thread lives.
// no_such_file_or_directory for a file the shell cannot find, invalid_argument for any other
// refusal.
Result<IShellItemImageFactory*> shellPictureFactory(const std::wstring& path);

}  // namespace platform::win
