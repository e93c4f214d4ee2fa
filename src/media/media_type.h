#pragma once
#include <string>
#include <string_view>

namespace media {
// Media type of a file by the extension of its last path element ("\" and "/" both end an
// element), in any case; "application/octet-stream" for any other file.
std::string mediaTypeFor(std::string_view path);
}  // namespace media
