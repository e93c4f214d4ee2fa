#include "media/media_type.h"

#include <utility>

#include "util/file_ext.h"

namespace media {

std::string mediaTypeFor(std::string_view path) {
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {".mp4", "video/mp4"},       {".mkv", "video/x-matroska"}, {".webm", "video/webm"},
        {".avi", "video/x-msvideo"}, {".mov", "video/quicktime"},  {".m4v", "video/mp4"},
        {".wmv", "video/x-ms-wmv"},  {".flv", "video/x-flv"},      {".mpg", "video/mpeg"},
        {".mpeg", "video/mpeg"},     {".mp3", "audio/mpeg"},       {".wav", "audio/wav"},
        {".flac", "audio/flac"},     {".ogg", "audio/ogg"},        {".m4a", "audio/mp4"},
        {".aac", "audio/aac"},       {".wma", "audio/x-ms-wma"},   {".opus", "audio/ogg"},
    };
    const std::string ext = util::lowerExtension(path);
    for (auto [e, type] : kTypes)
        if (ext == e) return std::string(type);
    return "application/octet-stream";
}

}  // namespace media
