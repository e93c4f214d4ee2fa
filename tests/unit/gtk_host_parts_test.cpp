// Pure parts of the desktop host: resize edge names, picture URLs, clipboard file-list forms and
// picture content types.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/content_type.h"
#include "host/gtk/file_clipboard.h"
#include "host/gtk/picture_scheme.h"
#include "host/resize_edge.h"
#include "host/gtk/start_size.h"

TEST(ResizeEdge, TakesExactlyTheEightNames) {
    const std::pair<const char*, ResizeEdge> named[] = {
        {"left", ResizeEdge::Left},          {"right", ResizeEdge::Right},
        {"top", ResizeEdge::Top},            {"bottom", ResizeEdge::Bottom},
        {"top-left", ResizeEdge::TopLeft},   {"top-right", ResizeEdge::TopRight},
        {"bottom-left", ResizeEdge::BottomLeft}, {"bottom-right", ResizeEdge::BottomRight},
    };
    for (const auto& [name, edge] : named) EXPECT_EQ(resizeEdgeNamed(name), edge) << name;
    for (const char* other : {"Left", "LEFT", "middle", "", " left", "left ", "top_left", "topleft", "left-top"})
        EXPECT_EQ(resizeEdgeNamed(other), std::nullopt) << other;
}

TEST(StartSize, ShrinksToTheWorkArea) {
    const StartSize wanted{1280, 820, 820, 560};
    struct Case {
        int areaWidth, areaHeight;
        StartSize fitted;
    } cases[] = {
        {1600, 1000, {1280, 820, 820, 560}},  // room enough: unchanged
        {1280, 820, {1280, 820, 820, 560}},   // exactly the area
        {1000, 700, {1000, 700, 820, 560}},   // smaller than the start size, larger than the minimum
        {800, 477, {800, 477, 800, 477}},     // a 1600 x 1000 screen at scale 2 with a panel
        {1600, 500, {1280, 500, 820, 500}},   // each side on its own
        {0, 0, {1280, 820, 820, 560}},        // no work area known
        {-5, 600, {1280, 600, 820, 560}},
    };
    for (const Case& c : cases) {
        const StartSize got = fitStartSize(wanted, c.areaWidth, c.areaHeight);
        EXPECT_EQ(got.width, c.fitted.width) << c.areaWidth << "x" << c.areaHeight;
        EXPECT_EQ(got.height, c.fitted.height) << c.areaWidth << "x" << c.areaHeight;
        EXPECT_EQ(got.minWidth, c.fitted.minWidth) << c.areaWidth << "x" << c.areaHeight;
        EXPECT_EQ(got.minHeight, c.fitted.minHeight) << c.areaWidth << "x" << c.areaHeight;
    }
}

TEST(PictureScheme, MapsEncodedWindowsPathsToNativePaths) {
    const std::string base = pictureSchemeBase();
    EXPECT_EQ(base.rfind("oskeli-picture://", 0), 0u);
    const std::pair<std::string, std::string> cases[] = {
        {"C%3A%5Ctmp%5Ca.png", "/tmp/a.png"},
        {"c%3A%2Ftmp%2Fa%20b.png", "/tmp/a b.png"},
        {"C%3A%5Ctmp%5C%C3%BC%231.png", "/tmp/\xC3\xBC#1.png"},
        {"C%3A%5Ctmp%5Ca.png?v=2", "/tmp/a.png"},  // a cache-busting query is not part of the path
        {"%2Fsrv%2Fx.jpg", "/srv/x.jpg"},
        {"C%3A%5Ctmp%5C..%5Cetc%5Cpasswd", "/etc/passwd"},  // a plain path: the file check decides
    };
    for (const auto& [encoded, native] : cases) {
        auto found = picturePathOf(base + encoded);
        ASSERT_TRUE(found) << encoded;
        EXPECT_EQ(found->text(), native) << encoded;
    }
    for (const std::string& bad : {base, base + "relative.png", base + "a%00b", base + "%zz", std::string("file:///tmp/a.png"),
                                   std::string("oskeli-picture://other/C%3A%5Ca.png")})
        EXPECT_FALSE(picturePathOf(bad)) << bad;
}

TEST(FileClipboard, OffersUriListAndGnomeCopiedFiles) {
    const std::vector<std::string> paths{"/tmp/a b.txt", "/tmp/\xC3\xBC#1", "relative/skipped"};
    EXPECT_EQ(uriListOf(paths), "file:///tmp/a%20b.txt\r\nfile:///tmp/%C3%BC%231\r\n");
    EXPECT_EQ(gnomeCopiedFilesOf(paths, false), "copy\nfile:///tmp/a%20b.txt\nfile:///tmp/%C3%BC%231");
    EXPECT_EQ(gnomeCopiedFilesOf(paths, true), "cut\nfile:///tmp/a%20b.txt\nfile:///tmp/%C3%BC%231");
    EXPECT_EQ(gnomeCopiedFilesOf({}, true), "cut");
    EXPECT_EQ(uriListOf({}), "");
}

TEST(FileClipboard, ReadsFilePathsFromEitherForm) {
    EXPECT_EQ(pathsOfUriList("file:///tmp/a%20b.txt\r\nfile:///tmp/%C3%BC%231\r\n"),
              (std::vector<std::string>{"/tmp/a b.txt", "/tmp/\xC3\xBC#1"}));
    EXPECT_EQ(pathsOfUriList("cut\nfile:///x\nfile:///y"), (std::vector<std::string>{"/x", "/y"}));
    EXPECT_EQ(pathsOfUriList("# comment\r\nhttp://example.invalid/\r\nfile:///z\r\n"), (std::vector<std::string>{"/z"}));
    EXPECT_TRUE(pathsOfUriList("").empty());
    EXPECT_TRUE(pathsOfUriList("not a uri").empty());
}

TEST(ContentType, ByExtensionInAnyCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b.png", "image/png"},   {"/a/b.JPG", "image/jpeg"},     {"/a/b.jpeg", "image/jpeg"},
        {"/a/b.Gif", "image/gif"},   {"/a/b.webp", "image/webp"},    {"/a/b.svg", "image/svg+xml"},
        {"/a/b.ico", "image/x-icon"}, {"/a/b.txt", "application/octet-stream"},
        {"/a.png/b", "application/octet-stream"}, {"/a/png", "application/octet-stream"},
    };
    for (const auto& [path, type] : cases) EXPECT_EQ(contentTypeFor(path), type) << path;
}
