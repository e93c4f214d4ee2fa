#include "media/media_type.h"

#include <cctype>
#include <utility>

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
    auto slash = path.find_last_of("\\/");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    auto dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        std::string ext(name.substr(dot));
        for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (auto [e, type] : kTypes)
            if (ext == e) return std::string(type);
    }
    return "application/octet-stream";
}

}  // namespace media
