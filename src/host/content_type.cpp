#include "host/content_type.h"

#include <cctype>
#include <utility>

std::string contentTypeFor(const std::string& path) {
    static const std::pair<const char*, const char*> types[] = {
        {".png", "image/png"},   {".jpg", "image/jpeg"},    {".jpeg", "image/jpeg"}, {".gif", "image/gif"},
        {".webp", "image/webp"}, {".bmp", "image/bmp"},     {".svg", "image/svg+xml"}, {".ico", "image/x-icon"},
        {".avif", "image/avif"}, {".tif", "image/tiff"},    {".tiff", "image/tiff"},
    };
    auto dot = path.rfind('.');
    if (dot != std::string::npos) {
        std::string ext = path.substr(dot);
        for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (auto& [e, t] : types)
            if (ext == e) return t;
    }
    return "application/octet-stream";
}
