#include "platform/picture_thumbnail.h"

#include <windows.h>
#include <shlwapi.h>

#include "platform/file_io.h"
#include "platform/windows/bitmap_png.h"
#include "platform/windows/shell_picture.h"
#include "platform/windows/text_wide.h"

// Thumbnails on Windows are the shell's: IShellItemImageFactory draws them from the system's
// thumbnail cache, shared with Explorer, and with every thumbnail handler installed (so PDF,
// Office documents and fonts get pictures too). This program keeps no cache of its own there.
namespace platform {

namespace {

// Whether the shell draws pictures at all: the icon of this program's own executable, asked for
// at 32 px, comes back as a real picture. A shell that answers every request with a 1 × 1
// placeholder (wine's) draws none, and the page then shows pictures its own way.
bool shellDrawsPictures() {
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    auto factory = win::shellPictureFactory(self);
    if (!factory) return false;
    HBITMAP icon = nullptr;
    const bool drawn = SUCCEEDED((*factory)->GetImage(SIZE{32, 32}, SIIGBF_ICONONLY, &icon)) && icon && [&] {
        BITMAP info{};
        return GetObjectW(icon, sizeof info, &info) == sizeof info && info.bmWidth > 1 && info.bmHeight > 1;
    }();
    if (icon) DeleteObject(icon);
    (*factory)->Release();
    return drawn;
}

}  // namespace

bool hasPictureThumbnails() {
    static const bool drawn = shellDrawsPictures();
    return drawn;
}

Result<std::string> pictureThumbnailPng(const NativePath& picture, int size, const PngText& text) {
    if (size <= 0) return std::errc::invalid_argument;
    if (!hasPictureThumbnails()) return std::errc::not_supported;
    // Regular files only: a folder or a device gets no picture, and the file's own open error
    // says why one cannot be read.
    auto opened = openRegularForRead(picture);
    if (!opened) return opened.error();
    opened->handle.reset();  // opened only to refuse what is no regular file
    auto factory = win::shellPictureFactory(win::systemPath(picture.text()));
    if (!factory) return factory.error();
    auto png = win::shellPicturePng(**factory, size, text);
    (*factory)->Release();
    return png;
}

Result<std::string> placeholderPng(const PngText& text) {
    const uint8_t clear[4] = {0, 0, 0, 0};
    return win::pngOfRgba(clear, 1, 1, text);
}

Result<std::string> thumbnailUri(const NativePath& file) {
    const std::wstring path = win::widen(file.text());
    // Room for every character escaped as the three escapes of its UTF-8 bytes.
    std::wstring uri(path.size() * 9 + 16, L'\0');
    DWORD length = static_cast<DWORD>(uri.size());
    if (FAILED(UrlCreateFromPathW(path.c_str(), uri.data(), &length, 0))) return std::errc::invalid_argument;
    uri.resize(length);
    return win::narrow(uri);
}

// The shell keeps the system's thumbnail cache itself.
Result<NativePath> thumbnailCacheFolder() { return std::errc::not_supported; }

}  // namespace platform
