#pragma once
// Thumbnails of pictures kept in the desktop's shared thumbnail cache: one PNG per file and size,
// named by the MD5 of the file's URI and carrying that URI and the file's modification time
// (`Thumb::URI`, `Thumb::MTime`), so that other programs' thumbnails serve us and ours serve
// them. A file the decoders refuse gets an entry under `fail/<program>/` instead, and is not
// tried again until it changes.
#include <string>
#include <string_view>

#include "platform/native_path.h"
#include "platform/result.h"

namespace media {

struct ThumbnailBucket {
    std::string_view folder;  // "normal", "large", "x-large", "xx-large"
    int size;                 // the largest side of its thumbnails, in pixels
};

// The bucket for a picture shown at `pixels` device pixels: the smallest that holds it.
ThumbnailBucket bucketFor(int pixels);

// The name of a file's entry: the MD5 of its URI in lower-case hex, then ".png".
std::string cacheEntryName(std::string_view uri);

// The folder of this program's entries for files that could not be made into pictures.
inline constexpr std::string_view kFailFolder = "fail/oskeli-file-explorer";

// The thumbnail (PNG bytes) of the regular file `picture` for a view of `pixels` device pixels,
// from the cache under `cacheRoot` when it holds a current one, else made and stored there
// (written atomically, owner only). A file inside the cache itself is made but not stored.
// invalid_argument when the path is no regular file (nothing is opened or stored) or no picture
// the system decodes (a fail entry is stored); the open's error for a file that cannot be read
// (nothing stored); not_supported where the system makes no thumbnails.
platform::Result<std::string> cachedThumbnail(const platform::NativePath& cacheRoot,
                                              const platform::NativePath& picture, int pixels);

// The thumbnail of `picture` from the shared cache of the system (see cachedThumbnail), as a
// "data:image/png;base64,..." URL; "" when there is none.
std::string thumbnailDataUrl(const platform::NativePath& picture, int pixels);

}  // namespace media
