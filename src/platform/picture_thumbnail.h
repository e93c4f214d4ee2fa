#pragma once
// Small pictures of picture files, made by the system's own image decoders, and the place of the
// thumbnail cache the desktop shares between programs.
#include <string>
#include <utility>
#include <vector>

#include "platform/native_path.h"
#include "platform/result.h"

namespace platform {

// Text fields a PNG carries (`tEXt` chunks): key, value.
using PngText = std::vector<std::pair<std::string, std::string>>;

// True where the system decodes pictures for thumbnails (every call below answers not_supported
// where it does not).
bool hasPictureThumbnails();

// The picture decoded, turned upright as its EXIF orientation says and scaled to fit in
// size × size pixels (never enlarged), as a PNG carrying `text`. On Windows it is the shell's
// picture of the file: its thumbnail, else its icon, as Explorer shows it. invalid_argument when the file
// is no picture the system can decode (or one too large to decode), not_supported without
// decoders; the file's own open error otherwise.
Result<std::string> pictureThumbnailPng(const NativePath& picture, int size, const PngText& text);

// A 1 × 1 transparent PNG carrying `text`: the entry that records a file as undecodable.
Result<std::string> placeholderPng(const PngText& text);

// The URI the desktop names the file by in its thumbnail cache (escaped as the desktop escapes
// it, so that its entries and ours are the same files).
Result<std::string> thumbnailUri(const NativePath& file);

// The folder of the shared thumbnail cache ($XDG_CACHE_HOME/thumbnails, else
// ~/.cache/thumbnails); not_supported where the system has none this program writes.
Result<NativePath> thumbnailCacheFolder();

}  // namespace platform
