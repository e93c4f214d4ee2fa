// Thumbnails of pictures: the shared thumbnail cache (entries, reuse, changed files, fail
// entries, the cache's own files) and the pool that makes them in the background.
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "media/picture_thumbnails.h"
#include "media/png_text.h"
#include "media/thumbnail_cache.h"
#include "platform/item_status.h"
#include "platform/picture_thumbnail.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/write_time.h"
#include "util/base64.h"

namespace {

using platform::NativePath;

// Width and height from a PNG's header.
std::pair<int, int> pngSize(const std::string& png) {
    auto be = [&](size_t at) {
        return static_cast<int>(static_cast<unsigned char>(png.at(at)) << 24 | static_cast<unsigned char>(png.at(at + 1)) << 16 |
                                static_cast<unsigned char>(png.at(at + 2)) << 8 | static_cast<unsigned char>(png.at(at + 3)));
    };
    return {be(16), be(20)};
}

// A picture made by ImageMagick.
void makePicture(const TempDir& d, const std::string& name, const std::string& size = "300x200") {
    runProgram({"convert", "-size", size, "gradient:red-blue", d.native(name)});
    ASSERT_TRUE(d.exists(name)) << name;
}

// A JPEG whose EXIF block says it is to be turned (orientation 6: a quarter turn clockwise).
void makeTurnedJpeg(const TempDir& d, const std::string& name) {
    makePicture(d, name, "40x20");
    const std::string exif = std::string("Exif\0\0MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 32);
    const size_t length = exif.size() + 2;
    std::string jpeg = d.read(name);
    jpeg.insert(2, "\xff\xe1" + std::string{static_cast<char>(length >> 8), static_cast<char>(length & 0xff)} + exif);
    d.write(name, jpeg);
}

struct CacheFolder {
    TempDir pictures, cache;
    NativePath root = cache.at("thumbnails");
    std::string uriOf(const std::string& name) const { return platform::thumbnailUri(pictures.at(name)).valueOr(""); }
    std::string entry(const std::string& bucket, const std::string& name) const {
        return "thumbnails/" + bucket + "/" + media::cacheEntryName(uriOf(name));
    }
};

size_t filesBelow(const std::filesystem::path& folder) {
    size_t n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec); it != std::filesystem::recursive_directory_iterator(); ++it)
        n += it->is_regular_file();
    return n;
}

TEST(ThumbnailCache, NamesEntriesByTheMd5OfTheEscapedUri) {
    EXPECT_EQ(media::cacheEntryName("file:///home/jens/photos/me.png"), "c6ee772d9e49320e97ec29a7eb5b1697.png");
    EXPECT_EQ(platform::thumbnailUri(NativePath::fromSystem("/a b/c#d%.jpg")).valueOr(""), "file:///a%20b/c%23d%25.jpg");
    const std::pair<int, std::string_view> buckets[] = {{48, "normal"}, {128, "normal"}, {129, "large"}, {256, "large"},
                                                         {512, "x-large"}, {600, "xx-large"}, {5000, "xx-large"}};
    for (const auto& [pixels, folder] : buckets) EXPECT_EQ(media::bucketFor(pixels).folder, folder) << pixels;
}

TEST(ThumbnailCache, EveryPictureFormatGetsAnEntryCarryingItsUriTimeAndSize) {
    CacheFolder c;
    const char* names[] = {"a.jpg", "b.png", "c.gif", "d.webp", "e.bmp", "f.tiff", "g.svg"};
    for (const char* name : names) {
        if (std::string(name) == "g.svg")
            c.pictures.write(name, "<svg xmlns='http://www.w3.org/2000/svg' width='300' height='200'>"
                                   "<script>alert(1)</script><rect width='300' height='200' fill='red'/></svg>");
        else
            makePicture(c.pictures, name);
        auto png = media::cachedThumbnail(c.root, c.pictures.at(name), 96);
        ASSERT_TRUE(png) << name << ": " << png.error().message();
        EXPECT_EQ(pngSize(*png), std::make_pair(128, 85)) << name;
        // Read back from the cache: the same picture, with the fields the desktop checks.
        const std::string stored = c.cache.read(c.entry("normal", name));
        EXPECT_EQ(stored, *png) << name;
        auto status = platform::itemStatus(c.pictures.at(name), platform::FollowLinks::Yes);
        EXPECT_EQ(media::pngTextField(stored, "Thumb::URI"), c.uriOf(name)) << name;
        EXPECT_EQ(media::pngTextField(stored, "Thumb::MTime"), std::to_string(status->mtime)) << name;
        EXPECT_EQ(media::pngTextField(stored, "Thumb::Size"), std::to_string(status->size)) << name;
        EXPECT_EQ(std::filesystem::status(c.cache.entry(c.entry("normal", name))).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write) << name;
    }
    // A view of 200 device pixels takes the large bucket, with pictures of 256 pixels.
    auto large = media::cachedThumbnail(c.root, c.pictures.at("a.jpg"), 200);
    ASSERT_TRUE(large);
    EXPECT_EQ(pngSize(*large), std::make_pair(256, 171));
    EXPECT_TRUE(c.cache.exists(c.entry("large", "a.jpg")));
}

TEST(ThumbnailCache, SmallPicturesStaySmallAndTurnAsTheirExifSays) {
    CacheFolder c;
    makeTurnedJpeg(c.pictures, "turned.jpg");
    auto png = media::cachedThumbnail(c.root, c.pictures.at("turned.jpg"), 96);
    ASSERT_TRUE(png);
    EXPECT_EQ(pngSize(*png), std::make_pair(20, 40));
}

TEST(ThumbnailCache, ACurrentEntryIsReusedAndAChangedFileGetsANewOne) {
    CacheFolder c;
    makePicture(c.pictures, "p.jpg");
    setWriteTime(c.pictures.entry("p.jpg"), 1'600'000'000);
    ASSERT_TRUE(media::cachedThumbnail(c.root, c.pictures.at("p.jpg"), 96));
    // Another program's entry for the same file and time is taken as it is.
    auto other = platform::placeholderPng({{"Thumb::URI", c.uriOf("p.jpg")}, {"Thumb::MTime", "1600000000"}, {"Software", "peer"}});
    ASSERT_TRUE(other);
    c.cache.write(c.entry("normal", "p.jpg"), *other);
    EXPECT_EQ(media::cachedThumbnail(c.root, c.pictures.at("p.jpg"), 96).valueOr(""), *other);

    // The file changes: its time no longer matches, and a new thumbnail replaces the entry.
    makePicture(c.pictures, "p.jpg", "100x300");
    setWriteTime(c.pictures.entry("p.jpg"), 1'600'000'100);
    auto fresh = media::cachedThumbnail(c.root, c.pictures.at("p.jpg"), 96);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(pngSize(*fresh), std::make_pair(43, 128));
    const std::string stored = c.cache.read(c.entry("normal", "p.jpg"));
    EXPECT_EQ(stored, *fresh);
    EXPECT_EQ(media::pngTextField(stored, "Thumb::MTime"), "1600000100");
}

TEST(ThumbnailCache, AnUndecodableFileGetsAFailEntryAndIsNotTriedAgainUntilItChanges) {
    CacheFolder c;
    c.pictures.write("broken.jpg", "this is no picture");
    auto png = media::cachedThumbnail(c.root, c.pictures.at("broken.jpg"), 96);
    ASSERT_FALSE(png);
    EXPECT_EQ(png.error(), std::errc::invalid_argument);
    EXPECT_FALSE(c.cache.exists(c.entry("normal", "broken.jpg")));
    const std::string failRel = "thumbnails/" + std::string(media::kFailFolder) + "/" + media::cacheEntryName(c.uriOf("broken.jpg"));
    const std::string failed = c.cache.read(failRel);
    EXPECT_EQ(media::pngTextField(failed, "Thumb::URI"), c.uriOf("broken.jpg"));
    EXPECT_TRUE(media::pngTextField(failed, "Thumb::MTime"));

    // Once it holds a picture (and a new time) it gets its thumbnail.
    makePicture(c.pictures, "broken.jpg");
    setWriteTime(c.pictures.entry("broken.jpg"), 1'700'000'000);
    EXPECT_TRUE(media::cachedThumbnail(c.root, c.pictures.at("broken.jpg"), 96));
    EXPECT_TRUE(c.cache.exists(c.entry("normal", "broken.jpg")));
}

TEST(ThumbnailCache, AVideoGetsAFrameAndAVideoWithoutOneAFailEntry) {
    CacheFolder c;
    // Two seconds of a 320 x 180 test picture, and a one-frame clip shorter than the second the
    // frame is taken from.
    runProgram({"ffmpeg", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                "testsrc=size=320x180:rate=10:duration=2", "-pix_fmt", "yuv420p", c.pictures.native("clip.mp4")});
    runProgram({"ffmpeg", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                "testsrc=size=320x180:rate=10:duration=0.1", "-pix_fmt", "yuv420p", c.pictures.native("short.webm")});
    ASSERT_TRUE(c.pictures.exists("clip.mp4") && c.pictures.exists("short.webm"));
    for (const char* name : {"clip.mp4", "short.webm"}) {
        auto png = media::cachedThumbnail(c.root, c.pictures.at(name), 96);
        ASSERT_TRUE(png) << name;
        EXPECT_EQ(pngSize(*png), std::make_pair(128, 72)) << name;  // the "normal" size, as wide as it was
        EXPECT_EQ(media::pngTextField(*png, "Thumb::URI"), c.uriOf(name)) << name;
        EXPECT_EQ(c.cache.read(c.entry("normal", name)), *png) << name;
    }
    c.pictures.write("fake.mkv", "no video at all");
    auto none = media::cachedThumbnail(c.root, c.pictures.at("fake.mkv"), 96);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), std::errc::invalid_argument);
    EXPECT_TRUE(c.cache.exists("thumbnails/" + std::string(media::kFailFolder) + "/" +
                               media::cacheEntryName(c.uriOf("fake.mkv"))));
}

TEST(ThumbnailCache, WritesNothingForTheCachesOwnFilesFoldersOrPipes) {
    CacheFolder c;
    makePicture(c.pictures, "p.png");
    auto made = media::cachedThumbnail(c.root, c.pictures.at("p.png"), 96);
    ASSERT_TRUE(made);
    const size_t before = filesBelow(c.cache.path);
    // The cache's own entry is a picture too: it is shown, never stored again.
    const NativePath own = c.cache.at(c.entry("normal", "p.png"));
    EXPECT_TRUE(media::cachedThumbnail(c.root, own, 96));
    EXPECT_TRUE(media::cachedThumbnail(c.root, own, 300));
    ASSERT_EQ(::mkfifo(c.pictures.native("pipe.jpg").c_str(), 0600), 0);
    auto pipe = media::cachedThumbnail(c.root, c.pictures.at("pipe.jpg"), 96);
    EXPECT_EQ(pipe.error(), std::errc::invalid_argument);
    EXPECT_FALSE(media::cachedThumbnail(c.root, c.pictures.at(""), 96));
    EXPECT_FALSE(media::cachedThumbnail(c.root, c.pictures.at("missing.jpg"), 96));
    EXPECT_EQ(filesBelow(c.cache.path), before);
}

// What a pool delivered, and waiting for it.
struct Delivered {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<std::pair<std::string, std::string>> got;
    media::PictureThumbnails::Deliver sink() {
        return [this](const std::string& key, const std::string& url) {
            std::lock_guard lock(mu);
            got.emplace_back(key, url);
            cv.notify_all();
        };
    }
    bool waitCount(size_t n) {
        std::unique_lock lock(mu);
        return cv.wait_for(lock, std::chrono::seconds(60), [&] { return got.size() >= n; });
    }
};

// A maker that holds every picture until it is let go, and tells which it is holding.
struct HeldMaker {
    std::mutex mu;
    std::condition_variable cv;
    bool open = false;
    std::vector<std::string> started;
    media::PictureThumbnails::Make make() {
        return [this](const NativePath& p, int pixels) {
            std::unique_lock lock(mu);
            started.push_back(p.text());
            cv.notify_all();
            cv.wait(lock, [&] { return open; });
            return "picture of " + p.text() + " at " + std::to_string(pixels);
        };
    }
    bool waitStarted(size_t n) {
        std::unique_lock lock(mu);
        return cv.wait_for(lock, std::chrono::seconds(60), [&] { return started.size() >= n; });
    }
    void letGo() {
        std::lock_guard lock(mu);
        open = true;
        cv.notify_all();
    }
};

std::vector<media::ThumbnailRequest> requests(std::initializer_list<const char*> keys) {
    std::vector<media::ThumbnailRequest> out;
    for (const char* k : keys) out.push_back({k, NativePath::fromSystem(std::string("/") + k)});
    return out;
}

TEST(PictureThumbnails, AnswersAtOnceAndANewerRequestDropsWhatStillWaits) {
    HeldMaker maker;
    Delivered d;
    {
        media::PictureThumbnails pool(maker.make(), d.sink(), 1);
        // The request answers while its first picture is held in the decoder.
        EXPECT_EQ(pool.want(requests({"a", "b", "c"}), 96), 3u);
        ASSERT_TRUE(maker.waitStarted(1));
        // The view scrolled: b and c are dropped; a is being made and is not queued again.
        EXPECT_EQ(pool.want(requests({"d", "a", "d"}), 200), 1u);
        maker.letGo();
        ASSERT_TRUE(d.waitCount(2));
    }
    EXPECT_EQ(d.got, (std::vector<std::pair<std::string, std::string>>{{"a", "picture of /a at 96"}, {"d", "picture of /d at 200"}}));
    EXPECT_EQ(maker.started, (std::vector<std::string>{"/a", "/d"}));
}

TEST(PictureThumbnails, SeveralWorkersMakePicturesAtOnce) {
    HeldMaker maker;
    Delivered d;
    media::PictureThumbnails pool(maker.make(), d.sink(), 3);
    EXPECT_EQ(pool.want(requests({"a", "b", "c", "d"}), 96), 4u);
    // Three are held at the same time: each worker took one.
    ASSERT_TRUE(maker.waitStarted(3));
    maker.letGo();
    ASSERT_TRUE(d.waitCount(4));
}

TEST(PictureThumbnails, DeliversDataUrlsFromTheSharedCacheAndNothingForAPipe) {
    TempDir home, pictures;
    ScopedEnv homeEnv("HOME", home.native().c_str());
    ScopedEnv cacheEnv("XDG_CACHE_HOME", nullptr);
    makePicture(pictures, "p.jpg");
    ASSERT_EQ(::mkfifo(pictures.native("pipe.png").c_str(), 0600), 0);
    Delivered d;
    media::PictureThumbnails pool(media::thumbnailDataUrl, d.sink(), 2);
    EXPECT_EQ(pool.want({{"p", pictures.at("p.jpg")}, {"pipe", pictures.at("pipe.png")}}, 96), 2u);
    ASSERT_TRUE(d.waitCount(2));
    std::map<std::string, std::string> got(d.got.begin(), d.got.end());
    EXPECT_EQ(got["pipe"], "");
    const std::string prefix = "data:image/png;base64,";
    ASSERT_EQ(got["p"].rfind(prefix, 0), 0u);
    const std::string entry = home.read(".cache/thumbnails/normal/" +
                                        media::cacheEntryName(platform::thumbnailUri(pictures.at("p.jpg")).valueOr("")));
    EXPECT_EQ(util::base64Decode(got["p"].substr(prefix.size())), entry);
}

}  // namespace
