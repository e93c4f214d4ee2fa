#include "media/video_thumbnail.h"

#include "media/media_type.h"

#include "platform/child_process.h"
#include "platform/env.h"
#include "platform/file_io.h"
#include "platform/item_status.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/temp_file.h"
#include "util/base64.h"

namespace media {

namespace {
struct RemoveOnExit {
    platform::NativePath path;
    ~RemoveOnExit() { platform::removeFile(path); }
};
}  // namespace

bool isThumbnailSource(const platform::NativePath& video) {
    // An absolute path is always read by ffmpeg as a file: it cannot pass for an option or for
    // another input protocol ("http:", "concat:", ...).
    if (!platform::isAbsoluteNative(video.text())) return false;
    auto st = platform::itemStatus(video, platform::FollowLinks::Yes);
    return st && st->type == platform::ItemType::File;
}

std::string videoThumbnail(const platform::NativePath& video, std::chrono::milliseconds limit,
                           const std::atomic<bool>* stop) {
    const std::string& nativePath = video.text();
    if (!isThumbnailSource(video)) return "";
    auto ffmpeg = platform::findProgram("ffmpeg");
    if (!ffmpeg) return "";
    RemoveOnExit out{platform::writeTempFile(platform::tempDir(), "oskeli-*.jpg", "").valueOr({})};
    if (out.path.empty()) return "";

    const std::vector<std::string> argv{ffmpeg->text(), "-y", "-i", nativePath, "-vframes", "1", "-f", "image2", out.path.text()};
    int status = stop ? platform::runProgram(argv, limit, *stop) : platform::runProgram(argv, limit);
    if (status != 0) return "";
    auto jpeg = platform::readWholeFile(out.path, int64_t{64} << 20);
    if (!jpeg || jpeg->empty()) return "";
    return "data:image/jpeg;base64," + util::base64Encode(*jpeg);
}

bool isVideoName(const platform::NativePath& file) { return mediaTypeFor(file.text()).rfind("video/", 0) == 0; }

platform::Result<std::string> videoFramePng(const platform::NativePath& video, int size, const platform::PngText& text,
                                            std::chrono::milliseconds limit) {
    if (!isThumbnailSource(video)) return std::errc::invalid_argument;
    auto ffmpeg = platform::findProgram("ffmpeg");
    if (!ffmpeg) return std::errc::not_supported;
    RemoveOnExit out{platform::writeTempFile(platform::tempDir(), "oskeli-*.jpg", "").valueOr({})};
    if (out.path.empty()) return std::errc::io_error;
    // ffmpeg scales the frame down itself: the decoder then reads a small picture only.
    const std::string fit =
        "scale=" + std::to_string(size) + ":" + std::to_string(size) + ":force_original_aspect_ratio=decrease";
    for (const char* at : {"1", ""}) {
        // Key frames only: the decoder then skips the frames between them, which halves the time
        // a frame of a long-GOP video takes.
        std::vector<std::string> argv{ffmpeg->text(), "-nostdin", "-loglevel", "error", "-y", "-skip_frame", "nokey"};
        if (*at) argv.insert(argv.end(), {"-ss", at});
        argv.insert(argv.end(), {"-i", video.text(), "-frames:v", "1", "-vf", fit, "-f", "image2", out.path.text()});
        if (platform::runProgram(argv, limit) != 0) continue;
        auto size_ = platform::fileSize(out.path);
        if (!size_ || *size_ == 0) continue;
        return platform::pictureThumbnailPng(out.path, size, text);
    }
    return std::errc::invalid_argument;
}

}  // namespace media
