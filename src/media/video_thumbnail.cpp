#include "media/video_thumbnail.h"

#include "platform/child_process.h"
#include "platform/env.h"
#include "platform/file_io.h"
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

std::string videoThumbnail(const platform::NativePath& video, std::chrono::milliseconds limit) {
    const std::string& nativePath = video.text();
    // An absolute path is always read by ffmpeg as a file: it cannot pass for an option or for
    // another input protocol ("http:", "concat:", ...).
    if (!platform::isAbsoluteNative(nativePath)) return "";
    auto ffmpeg = platform::findProgram("ffmpeg");
    if (!ffmpeg) return "";
    RemoveOnExit out{platform::writeTempFile(platform::tempDir(), "oskeli-*.jpg", "").valueOr({})};
    if (out.path.empty()) return "";

    int status = platform::runProgram(
        {ffmpeg->text(), "-y", "-i", nativePath, "-vframes", "1", "-f", "image2", out.path.text()}, limit);
    if (status != 0) return "";
    auto jpeg = platform::readWholeFile(out.path, int64_t{64} << 20);
    if (!jpeg || jpeg->empty()) return "";
    return "data:image/jpeg;base64," + util::base64Encode(*jpeg);
}

}  // namespace media
