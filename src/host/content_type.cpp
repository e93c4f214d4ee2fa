#include "host/content_type.h"

#include <utility>

#include "util/file_ext.h"

std::string contentTypeFor(const std::string& path) {
    static const std::pair<const char*, const char*> types[] = {
        {".png", "image/png"},   {".jpg", "image/jpeg"},    {".jpeg", "image/jpeg"}, {".gif", "image/gif"},
        {".webp", "image/webp"}, {".bmp", "image/bmp"},     {".svg", "image/svg+xml"}, {".ico", "image/x-icon"},
        {".avif", "image/avif"}, {".tif", "image/tiff"},    {".tiff", "image/tiff"},
    };
    const std::string ext = util::lowerExtension(path);
    for (auto& [e, t] : types)
        if (ext == e) return t;
    return "application/octet-stream";
}
