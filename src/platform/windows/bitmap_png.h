#pragma once
// Pictures the system hands over as bitmaps (GDI's HBITMAP), written out as PNG files.
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/picture_thumbnail.h"
#include "platform/result.h"

namespace platform::win {

// A PNG (8-bit RGBA) of `width` × `height` pixels given as top-down rows of straight-alpha
// RGBA bytes (`rgba` holds width × height × 4), carrying `text` as tEXt chunks.
std::string pngOfRgba(const uint8_t* rgba, int width, int height, const PngText& text);

// The bitmap as a PNG carrying `text`. A 32-bit bitmap keeps its alpha: premultiplied colours
// (as the shell's pictures come) are divided back out, and a bitmap whose alpha is zero all
// over, which holds no alpha at all, is opaque. invalid_argument for no bitmap or an empty one.
Result<std::string> pngOfBitmap(HBITMAP bitmap, const PngText& text);

}  // namespace platform::win
