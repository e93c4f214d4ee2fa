// Picture thumbnails on Windows: the shell's pictures (IShellItemImageFactory) turned into PNG
// data for the page. The bitmap encoding and the order of what is asked of the shell are tested
// on bitmaps made here; the shell itself where it draws pictures (wine's answers a 1 × 1
// placeholder for everything, so there the host makes none and the page is told so).
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "host/app.h"
#include "media/png_text.h"
#include "media/thumbnail_cache.h"
#include "platform/picture_thumbnail.h"
#include "platform/windows/bitmap_png.h"
#include "platform/windows/shell_picture.h"
#include "platform/windows/text_wide.h"
#include "support/call_method.h"
#include "under_wine.h"
#include "win_temp_dir.h"

namespace {

struct DecodedPng {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;  // top-down rows
};

uint32_t big32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint8_t(s[at + 3]);
}

// Reads back an 8-bit RGBA PNG of unfiltered rows, checking every chunk's CRC.
DecodedPng decodePng(const std::string& png) {
    DecodedPng out;
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    std::string packed;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = big32(png, at);
        const std::string type = png.substr(at + 4, 4);
        const std::string data = png.substr(at + 8, length);
        const auto* typed = reinterpret_cast<const Bytef*>(png.data() + at + 4);
        EXPECT_EQ(big32(png, at + 8 + length), uint32_t(crc32(0, typed, length + 4))) << type;
        if (type == "IHDR") {
            out.width = big32(data, 0);
            out.height = big32(data, 4);
            EXPECT_EQ(data.substr(8), std::string("\x08\x06\x00\x00\x00", 5));
        }
        if (type == "IDAT") packed += data;
        at += 12 + length;
    }
    const size_t row = size_t{out.width} * 4 + 1;
    std::vector<uint8_t> raw(row * out.height);
    uLongf rawSize = static_cast<uLongf>(raw.size());
    EXPECT_EQ(uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size())),
              Z_OK);
    EXPECT_EQ(rawSize, raw.size());
    for (uint32_t y = 0; y < out.height; ++y) {
        EXPECT_EQ(raw[y * row], 0) << "filter of row " << y;
        out.rgba.insert(out.rgba.end(), raw.begin() + long(y * row + 1), raw.begin() + long((y + 1) * row));
    }
    return out;
}

// A 32-bit DIB section of `width` pixels a row holding `bgra` (rows from the top), stored
// bottom-up when `bottomUp`.
HBITMAP makeBitmap(int width, int height, const std::vector<uint8_t>& bgra, bool bottomUp) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = bottomUp ? height : -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return nullptr;
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y) {
        const int stored = bottomUp ? height - 1 - y : y;
        std::memcpy(static_cast<uint8_t*>(bits) + row * size_t(stored), bgra.data() + row * size_t(y), row);
    }
    return bitmap;
}

}  // namespace

TEST(WinThumbnails, BitmapsBecomePngsWithTheirPixelsTextAndAlpha) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bgra;  // 2 × 2, rows from the top
        std::vector<uint8_t> rgba;
    };
    const Case cases[] = {
        // Opaque pixels, red green / blue white: the rows keep their order in both layouts.
        {"opaque",
         {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255},
         {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}},
        // A bitmap whose alpha is zero all over holds none: it is opaque, not invisible.
        {"no alpha",
         {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0, 1, 2, 3, 0},
         {30, 20, 10, 255, 60, 50, 40, 255, 90, 80, 70, 255, 3, 2, 1, 255}},
        // Premultiplied (as the shell's pictures come): half-transparent white is 128s.
        {"premultiplied",
         {128, 128, 128, 128, 0, 0, 0, 0, 0, 0, 64, 128, 255, 255, 255, 255},
         {255, 255, 255, 128, 0, 0, 0, 0, 128, 0, 0, 128, 255, 255, 255, 255}},
        // A colour above its alpha cannot be premultiplied: the colours are taken as they are.
        {"straight",
         {200, 100, 50, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255},
         {50, 100, 200, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255}},
    };
    const platform::PngText text{{"Thumb::URI", "file:///C:/a%20b.png"}, {"Thumb::MTime", "1700000000"}};
    for (const Case& c : cases) {
        for (bool bottomUp : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bottomUp ? ", bottom-up" : ", top-down"));
            HBITMAP bitmap = makeBitmap(2, 2, c.bgra, bottomUp);
            ASSERT_TRUE(bitmap);
            auto png = platform::win::pngOfBitmap(bitmap, text);
            DeleteObject(bitmap);
            ASSERT_TRUE(png);
            const DecodedPng decoded = decodePng(*png);
            EXPECT_EQ(decoded.width, 2u);
            EXPECT_EQ(decoded.height, 2u);
            EXPECT_EQ(decoded.rgba, c.rgba);
            EXPECT_EQ(media::pngTextField(*png, "Thumb::URI"), "file:///C:/a%20b.png");
            EXPECT_EQ(media::pngTextField(*png, "Thumb::MTime"), "1700000000");
        }
    }
    EXPECT_EQ(platform::win::pngOfBitmap(nullptr, text).error(), std::errc::invalid_argument);
    auto placeholder = platform::placeholderPng(text);
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(decodePng(*placeholder).rgba, std::vector<uint8_t>(4, 0));
}

namespace {

// An image factory that draws a 3 × 2 bitmap for the kinds of picture it is told to have, and
// records what it was asked.
class FakeFactory final : public IShellItemImageFactory {
public:
    explicit FakeFactory(std::vector<SIIGBF> draws) : draws_(std::move(draws)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid != IID_IUnknown && iid != IID_IShellItemImageFactory) return *out = nullptr, E_NOINTERFACE;
        *out = this;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetImage(SIZE size, SIIGBF flags, HBITMAP* out) override {
        asked.push_back({size, flags});
        *out = nullptr;
        for (SIIGBF d : draws_)
            if (d == flags) return (*out = makeBitmap(3, 2, std::vector<uint8_t>(24, 255), false)) ? S_OK : E_FAIL;
        return E_FAIL;
    }
    std::vector<std::pair<SIZE, SIIGBF>> asked;

private:
    std::vector<SIIGBF> draws_;
};

}  // namespace

TEST(WinThumbnails, TheThumbnailIsAskedForFirstThenTheIcon) {
    struct Case {
        const char* name;
        std::vector<SIIGBF> draws;
        std::vector<SIIGBF> asked;
        bool picture;
    };
    const Case cases[] = {
        {"a thumbnail", {SIIGBF_THUMBNAILONLY, SIIGBF_ICONONLY}, {SIIGBF_THUMBNAILONLY}, true},
        {"only an icon", {SIIGBF_ICONONLY}, {SIIGBF_THUMBNAILONLY, SIIGBF_ICONONLY}, true},
        {"nothing", {}, {SIIGBF_THUMBNAILONLY, SIIGBF_ICONONLY}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFactory factory(c.draws);
        auto png = platform::win::shellPicturePng(factory, 96, {});
        ASSERT_EQ(factory.asked.size(), c.asked.size());
        for (size_t i = 0; i < c.asked.size(); ++i) {
            EXPECT_EQ(factory.asked[i].second, c.asked[i]);
            EXPECT_EQ(factory.asked[i].first.cx, 96);
            EXPECT_EQ(factory.asked[i].first.cy, 96);
        }
        ASSERT_EQ(bool(png), c.picture);
        if (png) EXPECT_EQ(decodePng(*png).width, 3u);
        else
            EXPECT_EQ(png.error(), std::errc::invalid_argument);
    }
}

TEST(WinThumbnails, TheShellDrawsRegularFilesOnly) {
    WinTempDir d;
    d.write("p.bmp", std::string("BM"));
    d.mkdir("folder");
    if (!platform::hasPictureThumbnails()) {
        // The page loads the pictures itself then, and nothing is decoded or stored.
        auto made = media::cachedThumbnail(d.path("cache"), d.path("p.bmp"), 96);
        ASSERT_FALSE(made);
        EXPECT_EQ(made.error(), std::errc::not_supported);
        EXPECT_FALSE(d.exists("cache"));
        App app;
        EXPECT_EQ(callMethod(app, "request_thumbnails",
                             util::Json::array({util::Json::array({d.native("p.bmp")}).dump(), 96})),
                  "-1");
        if (underWine())
            GTEST_SKIP() << "wine's IShellItemImageFactory::GetImage answers a 1 x 1 placeholder for every file";
        FAIL() << "the shell draws no pictures";
    }
    // The program's own executable has at least its icon.
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    auto png = platform::pictureThumbnailPng(platform::NativePath::fromSystem(platform::win::narrow(self)), 48, {});
    ASSERT_TRUE(png);
    const DecodedPng decoded = decodePng(*png);
    EXPECT_GT(decoded.width, 1u);
    EXPECT_LE(decoded.width, 48u);
    EXPECT_LE(decoded.height, 48u);
    EXPECT_EQ(platform::pictureThumbnailPng(d.path("folder"), 48, {}).error(), std::errc::is_a_directory);
    EXPECT_EQ(platform::pictureThumbnailPng(d.path("missing.png"), 48, {}).error(),
              std::errc::no_such_file_or_directory);
    EXPECT_EQ(platform::pictureThumbnailPng(d.path("p.bmp"), 0, {}).error(), std::errc::invalid_argument);
}

TEST(WinThumbnails, FilesAreNamedByTheirFileUri) {
    auto uri = platform::thumbnailUri(platform::NativePath::fromSystem("C:\\Photos\\a b.png"));
    ASSERT_TRUE(uri);
    EXPECT_EQ(*uri, "file:///C:/Photos/a%20b.png");
}
