#pragma once
#include <atomic>
#include <chrono>
#include <string>

#include "platform/native_path.h"
#include "platform/picture_thumbnail.h"
#include "platform/result.h"

namespace media {

// How long a thumbnail run may take before ffmpeg is stopped.
inline constexpr std::chrono::milliseconds kThumbnailTimeLimit{15000};

// Whether ffmpeg may be given the path: an absolute path of a regular file (links followed).
// A pipe, a device or a socket named like a video would keep ffmpeg waiting on it.
bool isThumbnailSource(const platform::NativePath& video);

// The first frame of the video at the absolute path, as "data:image/jpeg;base64,...",
// made by ffmpeg from the program search path into a temporary "oskeli-*.jpg" that is always
// removed again. "" when the path is no regular file, there is no ffmpeg, no temporary file,
// the run fails, runs out of time or is stopped (`stop` turned true: ffmpeg is killed), or it
// leaves no picture.
std::string videoThumbnail(const platform::NativePath& video,
                           std::chrono::milliseconds limit = kThumbnailTimeLimit,
                           const std::atomic<bool>* stop = nullptr);

// How long the frame of a video in the folder view may take.
inline constexpr std::chrono::milliseconds kFrameTimeLimit{5000};

// Whether the file is a video by its name (the media type of its extension).
bool isVideoName(const platform::NativePath& file);

// A key frame of the video from a second in (its first frame when it is shorter), as a PNG at most
// `size` pixels on its longer side that carries `text`: not_supported without ffmpeg,
// invalid_argument when the path is no regular file or ffmpeg gives no frame.
platform::Result<std::string> videoFramePng(const platform::NativePath& video, int size, const platform::PngText& text,
                                            std::chrono::milliseconds limit = kFrameTimeLimit);

}  // namespace media
