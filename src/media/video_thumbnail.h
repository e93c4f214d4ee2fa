#pragma once
#include <chrono>
#include <string>

#include "platform/native_path.h"

namespace media {

// How long a thumbnail run may take before ffmpeg is stopped: the caller's thread (the UI
// thread) waits for it.
inline constexpr std::chrono::milliseconds kThumbnailTimeLimit{15000};

// The first frame of the video at the absolute path, as "data:image/jpeg;base64,...",
// made by ffmpeg from the program search path into a temporary "oskeli-*.jpg" that is always
// removed again. "" when there is no ffmpeg, no temporary file, the run fails or runs out of
// time, or it leaves no picture.
std::string videoThumbnail(const platform::NativePath& video,
                           std::chrono::milliseconds limit = kThumbnailTimeLimit);

}  // namespace media
