#include "platform/picture_thumbnail.h"

// Thumbnails on Windows come from the shell (IShellItemImageFactory), which is not built yet:
// every call answers not_supported and the page keeps its own way of showing pictures.
namespace platform {

bool hasPictureThumbnails() { return false; }

Result<std::string> pictureThumbnailPng(const NativePath&, int, const PngText&) { return std::errc::not_supported; }

Result<std::string> placeholderPng(const PngText&) { return std::errc::not_supported; }

Result<std::string> thumbnailUri(const NativePath&) { return std::errc::not_supported; }

Result<NativePath> thumbnailCacheFolder() { return std::errc::not_supported; }

}  // namespace platform
