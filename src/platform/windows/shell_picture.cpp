#include "platform/windows/shell_picture.h"

#include "platform/windows/bitmap_png.h"

namespace platform::win {

namespace {

// Enters a single-threaded apartment for the calling thread's life (as the shell's thumbnail
// handlers expect); a thread already in the multithreaded one stays there.
void enterApartment() {
    struct Apartment {
        HRESULT entered = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        ~Apartment() {
            if (SUCCEEDED(entered)) CoUninitialize();
        }
    };
    thread_local Apartment apartment;
}

}  // namespace

Result<std::string> shellPicturePng(IShellItemImageFactory& factory, int size, const PngText& text) {
    for (SIIGBF flags : kShellPictureAttempts) {
        HBITMAP bitmap = nullptr;
        if (FAILED(factory.GetImage(SIZE{size, size}, flags, &bitmap)) || !bitmap) continue;
        auto png = pngOfBitmap(bitmap, text);
        DeleteObject(bitmap);
        if (png) return png;
    }
    return std::errc::invalid_argument;
}

Result<IShellItemImageFactory*> shellPictureFactory(const std::wstring& path) {
    enterApartment();
    IShellItemImageFactory* factory = nullptr;
    const HRESULT made = SHCreateItemFromParsingName(path.c_str(), nullptr, IID_IShellItemImageFactory,
                                                     reinterpret_cast<void**>(&factory));
    if (SUCCEEDED(made) && factory) return factory;
    if (made == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || made == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND))
        return std::errc::no_such_file_or_directory;
    return std::errc::invalid_argument;
}

}  // namespace platform::win
