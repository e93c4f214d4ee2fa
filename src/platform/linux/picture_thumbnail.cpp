#include "platform/picture_thumbnail.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/env.h"
#include "platform/file_io.h"

namespace platform {

namespace {

// Pictures above this many pixels are not decoded: most loaders hold the whole picture in
// memory before it is scaled (4 bytes a pixel); JPEG is scaled while it is read, to an eighth
// of each side at most.
constexpr int64_t kMaxPixels = int64_t{100} * 1000 * 1000;
constexpr int64_t kMaxJpegPixels = int64_t{2000} * 1000 * 1000;

bool isJpeg(GdkPixbufLoader* loader) {
    GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader);
    gchar* name = format ? gdk_pixbuf_format_get_name(format) : nullptr;
    const bool jpeg = name && std::string_view(name) == "jpeg";
    g_free(name);
    return jpeg;
}

struct Unref {
    void operator()(GdkPixbuf* p) const { g_object_unref(p); }
};
using Pixbuf = std::unique_ptr<GdkPixbuf, Unref>;

std::error_code errorOf(GError* err) {
    std::error_code ec = std::make_error_code(std::errc::invalid_argument);
    if (err && err->domain == G_FILE_ERROR) {
        switch (err->code) {
        case G_FILE_ERROR_ACCES: ec = std::make_error_code(std::errc::permission_denied); break;
        case G_FILE_ERROR_NOENT: ec = std::make_error_code(std::errc::no_such_file_or_directory); break;
        case G_FILE_ERROR_ISDIR: ec = std::make_error_code(std::errc::is_a_directory); break;
        case G_FILE_ERROR_NOMEM: ec = std::make_error_code(std::errc::not_enough_memory); break;
        default: break;
        }
    }
    if (err) g_error_free(err);
    return ec;
}

Result<std::string> encodePng(GdkPixbuf* pixbuf, const PngText& text) {
    std::vector<std::string> keys;
    std::vector<char*> keyPtrs, valuePtrs;
    keys.reserve(text.size());
    for (const auto& [key, value] : text) {
        keys.push_back("tEXt::" + key);
        keyPtrs.push_back(keys.back().data());
        valuePtrs.push_back(const_cast<char*>(value.c_str()));
    }
    keyPtrs.push_back(nullptr);
    valuePtrs.push_back(nullptr);
    gchar* buffer = nullptr;
    gsize size = 0;
    GError* err = nullptr;
    if (!gdk_pixbuf_save_to_bufferv(pixbuf, &buffer, &size, "png", keyPtrs.data(), valuePtrs.data(), &err))
        return errorOf(err);
    std::string png(buffer, size);
    g_free(buffer);
    return png;
}

// The size a loader is to decode to: the picture scaled to fit in size × size, never enlarged.
// The loaders scale while they decode where they can (JPEG reads 1/2, 1/4 or 1/8 of the picture),
// which is most of a camera picture's cost.
struct Fit {
    int size;
    bool tooLarge = false;
};

void onSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
    auto* fit = static_cast<Fit*>(data);
    if (width <= 0 || height <= 0) return;
    if (int64_t{width} * height > (isJpeg(loader) ? kMaxJpegPixels : kMaxPixels)) {
        fit->tooLarge = true;
        gdk_pixbuf_loader_set_size(loader, 1, 1);
        return;
    }
    if (width <= fit->size && height <= fit->size) return;
    const double scale = std::min(double(fit->size) / width, double(fit->size) / height);
    gdk_pixbuf_loader_set_size(loader, std::max(1, static_cast<int>(std::lround(width * scale))),
                               std::max(1, static_cast<int>(std::lround(height * scale))));
}

}  // namespace

bool hasPictureThumbnails() { return true; }

Result<std::string> pictureThumbnailPng(const NativePath& picture, int size, const PngText& text) {
    if (size <= 0) return std::errc::invalid_argument;
    // Read through a descriptor that is known to be a regular file: the loaders never open the
    // path themselves, so a name swapped for a pipe cannot keep a worker waiting.
    auto opened = openRegularForRead(picture);
    if (!opened) return opened.error();
    FileHandle file = std::move(opened->handle);
    struct Loader {
        GdkPixbufLoader* p = gdk_pixbuf_loader_new();
        bool closed = false;
        bool close() {
            closed = true;
            GError* err = nullptr;
            const bool ok = gdk_pixbuf_loader_close(p, &err);
            g_clear_error(&err);
            return ok;
        }
        ~Loader() {
            if (!closed) close();
            g_object_unref(p);
        }
    } loader;
    Fit fit{size};
    g_signal_connect(loader.p, "size-prepared", G_CALLBACK(onSizePrepared), &fit);
    std::vector<char> chunk(size_t{256} << 10);
    bool fed = true;
    for (int64_t at = 0;;) {
        auto n = readAt(file, chunk.data(), chunk.size(), at);
        if (!n || *n == 0) break;
        at += *n;
        GError* err = nullptr;
        if (!gdk_pixbuf_loader_write(loader.p, reinterpret_cast<const guchar*>(chunk.data()), static_cast<gsize>(*n), &err)) {
            g_clear_error(&err);
            fed = false;
            break;
        }
        // The header is enough to refuse a picture too large to decode.
        if (fit.tooLarge) break;
    }
    file.reset();
    const bool closed = loader.close();
    GdkPixbuf* loaded = gdk_pixbuf_loader_get_pixbuf(loader.p);  // owned by the loader
    if (!fed || !closed || fit.tooLarge || !loaded) return std::errc::invalid_argument;
    Pixbuf upright{gdk_pixbuf_apply_embedded_orientation(loaded)};
    if (!upright) return std::errc::not_enough_memory;
    return encodePng(upright.get(), text);
}

Result<std::string> placeholderPng(const PngText& text) {
    Pixbuf pixel{gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 1, 1)};
    if (!pixel) return std::errc::not_enough_memory;
    gdk_pixbuf_fill(pixel.get(), 0);
    return encodePng(pixel.get(), text);
}

Result<std::string> thumbnailUri(const NativePath& file) {
    GError* err = nullptr;
    gchar* uri = g_filename_to_uri(file.text().c_str(), nullptr, &err);
    if (!uri) return errorOf(err);
    std::string out(uri);
    g_free(uri);
    return out;
}

Result<NativePath> thumbnailCacheFolder() {
    std::string base = env("XDG_CACHE_HOME");
    if (base.empty() || base[0] != '/') {
        std::string home = env("HOME");
        if (home.empty()) return std::errc::no_such_file_or_directory;
        base = home + "/.cache";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return NativePath::fromSystem(base + "/thumbnails");
}

}  // namespace platform
