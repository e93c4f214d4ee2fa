#include "platform/windows/bitmap_png.h"

#include <zlib.h>

#include <vector>

namespace platform::win {

namespace {

void putBig32(std::string& out, uint32_t v) {
    out += static_cast<char>(v >> 24);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

void putChunk(std::string& out, const char type[4], const std::string& data) {
    putBig32(out, static_cast<uint32_t>(data.size()));
    const size_t at = out.size();
    out.append(type, 4);
    out += data;
    const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + at);
    putBig32(out, static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), bytes, static_cast<uInt>(data.size() + 4))));
}

// Colours of a premultiplied pixel never exceed its alpha: a bitmap with one that does holds
// straight colours.
bool looksPremultiplied(const std::vector<uint8_t>& bgra) {
    for (size_t i = 0; i + 3 < bgra.size(); i += 4) {
        const uint8_t a = bgra[i + 3];
        if (bgra[i] > a || bgra[i + 1] > a || bgra[i + 2] > a) return false;
    }
    return true;
}

bool alphaAllZero(const std::vector<uint8_t>& bgra) {
    for (size_t i = 3; i < bgra.size(); i += 4)
        if (bgra[i] != 0) return false;
    return true;
}

}  // namespace

std::string pngOfRgba(const uint8_t* rgba, int width, int height, const PngText& text) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    putBig32(header, static_cast<uint32_t>(width));
    putBig32(header, static_cast<uint32_t>(height));
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
    putChunk(png, "IHDR", header);
    for (const auto& [key, value] : text) putChunk(png, "tEXt", key + std::string(1, '\0') + value);

    // Every row starts with its filter type: 0, the row as it is.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::string raw;
    raw.reserve((rowBytes + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw += '\0';
        raw.append(reinterpret_cast<const char*>(rgba) + rowBytes * static_cast<size_t>(y), rowBytes);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 6);
    packed.resize(packedSize);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", "");
    return png;
}

Result<std::string> pngOfBitmap(HBITMAP bitmap, const PngText& text) {
    BITMAP info{};
    if (!bitmap || GetObjectW(bitmap, sizeof info, &info) != sizeof info || info.bmWidth <= 0 || info.bmHeight <= 0)
        return std::errc::invalid_argument;
    const int width = info.bmWidth, height = info.bmHeight;
    // Read as top-down 32-bit rows whatever the bitmap's own layout.
    BITMAPINFO want{};
    want.bmiHeader.biSize = sizeof want.bmiHeader;
    want.bmiHeader.biWidth = width;
    want.bmiHeader.biHeight = -height;
    want.bmiHeader.biPlanes = 1;
    want.bmiHeader.biBitCount = 32;
    want.bmiHeader.biCompression = BI_RGB;
    std::vector<uint8_t> bgra(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return std::errc::not_enough_memory;
    const int rows = GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), bgra.data(), &want, DIB_RGB_COLORS);
    DeleteDC(dc);
    if (rows != height) return std::errc::invalid_argument;

    // Bitmaps of fewer bits carry no alpha; neither does a 32-bit one whose alpha is all zero.
    const bool opaque = info.bmBitsPixel < 32 || alphaAllZero(bgra);
    const bool premultiplied = !opaque && looksPremultiplied(bgra);
    for (size_t i = 0; i < bgra.size(); i += 4) {
        const uint8_t b = bgra[i], r = bgra[i + 2];
        uint8_t a = bgra[i + 3];
        bgra[i] = r;
        bgra[i + 2] = b;
        if (opaque) {
            a = 255;
        } else if (premultiplied && a != 0 && a != 255) {
            for (size_t c = 0; c < 3; ++c) bgra[i + c] = static_cast<uint8_t>((bgra[i + c] * 255 + a / 2) / a);
        }
        bgra[i + 3] = a;
    }
    return pngOfRgba(bgra.data(), width, height, text);
}

}  // namespace platform::win
