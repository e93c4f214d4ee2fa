// Video thumbnails: ffmpeg on the program search path, a temporary picture that never stays.
#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "media/video_thumbnail.h"
#include "platform/child_process.h"
#include "platform/paths.h"
#include "support/call_method.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "util/base64.h"

namespace {

constexpr const char* kPrefix = "data:image/jpeg;base64,";

std::string base64Decode(const std::string& s) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned v = 0;
    int bits = 0;
    for (char c : s) {
        if (c == '=') break;
        v = v << 6 | static_cast<unsigned>(alphabet.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>(v >> bits & 0xFF);
        }
    }
    return out;
}

// Thumbnail pictures ("oskeli-*.jpg") left in the folder.
size_t filesIn(const TempDir& d) {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(d.path)) {
        std::string name = e.path().filename().string();
        n += name.rfind("oskeli-", 0) == 0 && name.size() > 11 && name.substr(name.size() - 4) == ".jpg";
    }
    return n;
}

// The temporary folder of the operation, checked to be empty afterwards.
struct Sandbox {
    TempDir tmp, videos;
    ScopedEnv tmpdir{"TMPDIR", tmp.native().c_str()};
};

TEST(Base64, EncodesWithTheStandardAlphabetAndPadding) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\x00\x80?", 5), "//4AgD8="},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(util::base64Encode(in), out) << out;
        EXPECT_EQ(util::base64Decode(out), in) << out;
    }
    // Padding may be left out; anything outside the alphabet, or a length no encoding has, is refused.
    EXPECT_EQ(util::base64Decode("Zm9vYg"), "foob");
    for (const char* bad : {"Zm9v!", "Z", "Zm9vY", "Zm 9v", "Zm9v\n"}) EXPECT_FALSE(util::base64Decode(bad)) << bad;
}

// A stand-in ffmpeg that records its arguments, one a line, and writes fixed bytes as the picture;
// or exits with a failure, or never ends.
struct FakeFfmpeg {
    TempDir bin;
    std::string argsFile = bin.native("args.txt");
    ScopedEnv path;
    explicit FakeFfmpeg(const std::string& body)
        : path("PATH", (bin.native() + ":/usr/bin:/bin").c_str()) {
        bin.write("ffmpeg", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + argsFile + "'\n" + body);
        std::filesystem::permissions(bin.path / "ffmpeg", std::filesystem::perms::owner_all);
    }
};

TEST(VideoThumbnail, RunsFfmpegWithTheEightArgumentsAndEncodesItsPicture) {
    Sandbox sb;
    FakeFfmpeg fake("for last; do :; done\nprintf 'JPEG\\377' > \"$last\"\n");
    std::string video = sb.videos.native("my holiday; $(echo x) 'clip'.mp4");
    sb.videos.write("my holiday; $(echo x) 'clip'.mp4", "v");

    EXPECT_EQ(media::videoThumbnail(platform::NativePath::fromSystem(video)), std::string(kPrefix) + util::base64Encode("JPEG\xff"));
    std::string args = fake.bin.read("args.txt");
    std::string out = args.substr(args.rfind('\n', args.size() - 2) + 1);
    EXPECT_EQ(args, "-y\n-i\n" + video + "\n-vframes\n1\n-f\nimage2\n" + out);
    EXPECT_EQ(out.rfind(sb.tmp.native() + "/oskeli-", 0), 0u) << out;
    EXPECT_EQ(out.substr(out.size() - 5), ".jpg\n");
    EXPECT_EQ(filesIn(sb.tmp), 0u);
}

TEST(VideoThumbnail, FailuresGiveNothingAndLeaveNoFile) {
    struct Case {
        const char* what;
        std::string script;
    };
    const Case cases[] = {
        {"fails", "exit 1\n"},
        {"writes nothing", "exit 0\n"},
        {"killed", "kill -9 $$\n"},
        {"never ends", "exec sleep 30\n"},
    };
    for (const auto& c : cases) {
        Sandbox sb;
        FakeFfmpeg fake(c.script);
        sb.videos.write("a.mp4", "v");
        EXPECT_EQ(media::videoThumbnail(sb.videos.at("a.mp4"), std::chrono::milliseconds(500)), "") << c.what;
        EXPECT_EQ(filesIn(sb.tmp), 0u) << c.what;
    }
}

TEST(VideoThumbnail, NothingWithoutFfmpegOrForAPathThatIsNotFull) {
    Sandbox sb;
    FakeFfmpeg fake("printf x > \"$8\"\n");
    sb.videos.write("a.mp4", "v");
    for (const char* path : {"", "a.mp4", "-version", "http://127.0.0.1/a.mp4"})
        EXPECT_EQ(media::videoThumbnail(platform::NativePath::fromSystem(path)), "") << path;
    EXPECT_EQ(fake.bin.exists("args.txt"), false);

    TempDir emptyBin;
    ScopedEnv noFfmpeg("PATH", emptyBin.native().c_str());
    EXPECT_EQ(media::videoThumbnail(sb.videos.at("a.mp4")), "");
    EXPECT_EQ(filesIn(sb.tmp), 0u);
}

// The real ffmpeg, on a tiny video that it makes itself.
class RealFfmpeg : public ::testing::Test {
protected:
    Sandbox sb;
    std::string ffmpeg = platform::findProgram("ffmpeg").valueOr({}).text();
    void SetUp() override {
        if (ffmpeg.empty()) GTEST_SKIP() << "ffmpeg is not installed";
    }
};

TEST_F(RealFfmpeg, GivesTheFirstFrameAsAJpegDataUrl) {
    std::string video = sb.videos.native("tiny clip.mp4");
    ASSERT_EQ(platform::runProgram({ffmpeg, "-f", "lavfi", "-i", "testsrc=size=64x48:rate=5:duration=1",
                                    "-pix_fmt", "yuv420p", video},
                                   std::chrono::seconds(60)),
              0);

    std::string url = media::videoThumbnail(platform::NativePath::fromSystem(video));
    ASSERT_EQ(url.rfind(kPrefix, 0), 0u) << url.substr(0, 80);
    std::string jpeg = base64Decode(url.substr(std::string(kPrefix).size()));
    ASSERT_GT(jpeg.size(), 4u);
    EXPECT_EQ(jpeg.substr(0, 3), "\xff\xd8\xff");
    EXPECT_EQ(jpeg.substr(jpeg.size() - 2), "\xff\xd9");
    EXPECT_EQ(filesIn(sb.tmp), 0u);

    // Through the page's method, with the Windows form of the path.
    App app;
    std::string viaPage = callMethod(app, "get_video_thumbnail", util::Json::array({platform::toWindows(video)}));
    EXPECT_EQ(viaPage, util::jsonString(url));
    EXPECT_EQ(callMethod(app, "get_video_thumbnail", util::Json::array({"C:\\no\\such.mp4"})), "\"\"");
    // ffmpeg would read the path only up to the NUL, which names the video.
    EXPECT_EQ(callMethod(app, "get_video_thumbnail", util::Json::array({platform::toWindows(video) + std::string(1, '\0') + ".txt"})), "\"\"");
}

TEST_F(RealFfmpeg, NothingForAFileThatIsNoVideo) {
    sb.videos.write("notes.mp4", "these are words, not pictures\n");
    sb.videos.write("empty.mp4", "");
    for (const char* rel : {"notes.mp4", "empty.mp4", "missing.mp4"})
        EXPECT_EQ(media::videoThumbnail(sb.videos.at(rel)), "") << rel;
    // A pipe nobody writes to keeps ffmpeg waiting: the time limit ends it.
    ASSERT_EQ(::mkfifo(sb.videos.native("pipe.mp4").c_str(), 0600), 0);
    EXPECT_EQ(media::videoThumbnail(sb.videos.at("pipe.mp4"), std::chrono::milliseconds(500)), "");
    EXPECT_EQ(filesIn(sb.tmp), 0u);
}

}  // namespace
