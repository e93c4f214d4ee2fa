// Video thumbnails: ffmpeg on the program search path, a temporary picture that never stays.
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "media/thumbnail_runs.h"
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

TEST(VideoThumbnail, WhatIsNoRegularFileNeverReachesFfmpeg) {
    Sandbox sb;
    FakeFfmpeg fake("exit 1\n");
    ASSERT_EQ(::mkfifo(sb.videos.native("x.mp4").c_str(), 0600), 0);
    std::filesystem::create_directory(sb.videos.path / "folder.mp4");
    App app;
    for (const char* rel : {"x.mp4", "folder.mp4", "missing.mp4"}) {
        EXPECT_EQ(media::videoThumbnail(sb.videos.at(rel)), "") << rel;
        EXPECT_EQ(callMethod(app, "request_video_thumbnail", util::Json::array({platform::toWindows(sb.videos.native(rel))})), "0") << rel;
    }
    EXPECT_FALSE(fake.bin.exists("args.txt"));
}

// A stand-in ffmpeg that blocks until it is killed for a video whose name holds "block" (its
// process id in "<name>.pid" beside the video), and writes a picture naming the video otherwise.
struct BlockingFfmpeg : FakeFfmpeg {
    BlockingFfmpeg()
        : FakeFfmpeg("case \"$3\" in *block*) echo $$ > \"$3.pid\"; exec sleep 600;; esac\n"
                     "for last; do :; done\nprintf '%s' \"${3##*/}\" > \"$last\"\n") {}
};

// The signals a ThumbnailRuns delivers, and waiting for conditions.
struct Delivered {
    std::mutex mu;
    std::condition_variable cv;
    std::vector<std::pair<int64_t, std::string>> got;
    media::ThumbnailRuns::Deliver sink() {
        return [this](int64_t ticket, const std::string& url) {
            std::lock_guard lock(mu);
            got.emplace_back(ticket, url);
            cv.notify_all();
        };
    }
    bool waitCount(size_t n) {
        std::unique_lock lock(mu);
        return cv.wait_for(lock, std::chrono::seconds(60), [&] { return got.size() >= n; });
    }
};

bool waitUntil(const std::function<bool()>& cond) {
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60); std::chrono::steady_clock::now() < end;) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return cond();
}

// The process id the stand-in wrote for a blocked video, once it is there.
pid_t blockedPid(const Sandbox& sb, const std::string& video) {
    std::string file = video + ".pid";
    if (!waitUntil([&] { return sb.videos.exists(file) && sb.videos.read(file).find('\n') != std::string::npos; })) return 0;
    return static_cast<pid_t>(std::stol(sb.videos.read(file)));
}

bool gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

std::string pictureOf(const std::string& name) { return kPrefix + util::base64Encode(name); }

TEST(ThumbnailRuns, ANewerRequestOrACancelKillsTheRunInFlight) {
    Sandbox sb;
    BlockingFfmpeg fake;
    for (const char* name : {"block one.mp4", "block two.mp4", "block three.mp4", "good.mp4", "better.mp4"})
        sb.videos.write(name, "v");
    Delivered d;
    {
        media::ThumbnailRuns runs(d.sink(), std::chrono::hours(1));
        // The request answers at once, while ffmpeg blocks.
        int64_t first = runs.request(sb.videos.at("block one.mp4"));
        EXPECT_EQ(first, 1);
        pid_t one = blockedPid(sb, "block one.mp4");
        ASSERT_GT(one, 0);
        EXPECT_FALSE(gone(one));

        // A newer request kills it; only the newer picture comes.
        int64_t second = runs.request(sb.videos.at("good.mp4"));
        ASSERT_TRUE(d.waitCount(1));
        EXPECT_TRUE(gone(one));
        EXPECT_EQ(d.got, (std::vector<std::pair<int64_t, std::string>>{{second, pictureOf("good.mp4")}}));

        // A cancel kills a run as well, which then delivers nothing; the worker goes on serving.
        runs.request(sb.videos.at("block two.mp4"));
        pid_t two = blockedPid(sb, "block two.mp4");
        ASSERT_GT(two, 0);
        runs.cancel();
        ASSERT_TRUE(waitUntil([&] { return gone(two); }));
        int64_t fourth = runs.request(sb.videos.at("better.mp4"));
        ASSERT_TRUE(d.waitCount(2));
        EXPECT_EQ(d.got.back(), std::make_pair(fourth, pictureOf("better.mp4")));

        runs.request(sb.videos.at("block three.mp4"));
        ASSERT_GT(blockedPid(sb, "block three.mp4"), 0);
    }
    // Ending kills the run in flight too.
    EXPECT_TRUE(gone(static_cast<pid_t>(std::stol(sb.videos.read("block three.mp4.pid")))));
    EXPECT_EQ(d.got.size(), 2u);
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
    // A pipe nobody writes to would keep ffmpeg waiting: it is never handed over.
    ASSERT_EQ(::mkfifo(sb.videos.native("pipe.mp4").c_str(), 0600), 0);
    EXPECT_EQ(media::videoThumbnail(sb.videos.at("pipe.mp4"), std::chrono::milliseconds(500)), "");
    EXPECT_EQ(filesIn(sb.tmp), 0u);
}

}  // namespace
