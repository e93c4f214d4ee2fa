#include "media/png_text.h"

#include <cstdint>

namespace media {

namespace {
constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};

uint32_t bigEndian32(std::string_view b, size_t at) {
    return (uint32_t{static_cast<unsigned char>(b[at])} << 24) | (uint32_t{static_cast<unsigned char>(b[at + 1])} << 16) |
           (uint32_t{static_cast<unsigned char>(b[at + 2])} << 8) | uint32_t{static_cast<unsigned char>(b[at + 3])};
}
}  // namespace

std::optional<std::string> pngTextField(std::string_view png, std::string_view key) {
    if (png.substr(0, kSignature.size()) != kSignature) return std::nullopt;
    size_t at = kSignature.size();
    // Each chunk: length, type, data, CRC.
    while (png.size() - at >= 12) {
        const uint32_t length = bigEndian32(png, at);
        if (length > png.size() - at - 12) return std::nullopt;
        const std::string_view type = png.substr(at + 4, 4);
        const std::string_view data = png.substr(at + 8, length);
        if (type == "tEXt") {
            const size_t nul = data.find('\0');
            if (nul != std::string_view::npos && data.substr(0, nul) == key) return std::string(data.substr(nul + 1));
        }
        if (type == "IEND") break;
        at += 12 + size_t{length};
    }
    return std::nullopt;
}

}  // namespace media
