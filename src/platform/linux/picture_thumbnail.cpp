#include "platform/picture_thumbnail.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/env.h"

namespace platform {

namespace {

// Pictures above this many pixels are not decoded: most loaders hold the whole picture in
// memory before it is scaled (JPEG is scaled while it is read).
constexpr int64_t kMaxPixels = int64_t{300} * 1000 * 1000;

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

}  // namespace

bool hasPictureThumbnails() { return true; }

Result<std::string> pictureThumbnailPng(const NativePath& picture, int size, const PngText& text) {
    if (size <= 0) return std::errc::invalid_argument;
    int width = 0, height = 0;
    if (!gdk_pixbuf_get_file_info(picture.text().c_str(), &width, &height) || width <= 0 || height <= 0) {
        // No loader knows the file; tell an unreadable file from an undecodable one.
        FILE* f = std::fopen(picture.text().c_str(), "rb");
        if (!f) return std::error_code(errno, std::generic_category());
        std::fclose(f);
        return std::errc::invalid_argument;
    }
    if (int64_t{width} * height > kMaxPixels) return std::errc::invalid_argument;
    GError* err = nullptr;
    // The loaders scale while they decode where they can (JPEG reads 1/2, 1/4 or 1/8 of the
    // picture), which is most of a camera picture's cost.
    Pixbuf loaded{width > size || height > size
                      ? gdk_pixbuf_new_from_file_at_scale(picture.text().c_str(), size, size, TRUE, &err)
                      : gdk_pixbuf_new_from_file(picture.text().c_str(), &err)};
    if (!loaded) return errorOf(err);
    Pixbuf upright{gdk_pixbuf_apply_embedded_orientation(loaded.get())};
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
