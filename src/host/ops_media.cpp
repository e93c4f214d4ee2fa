#include "host/ops_media.h"

#include <algorithm>

#include "host/app.h"
#include "media/media_server.h"
#include "media/video_thumbnail.h"
#include "platform/paths.h"
#include "platform/picture_thumbnail.h"
#include "util/json.h"

int startVideoServer(const std::string& token) {
    static media::MediaServer server = media::startMediaServer(token);  // kept until the process ends
    return server.port;
}

std::string mediaTokenScript(const std::string& token) {
    return "window.__mediaToken = " + util::jsonString(token) + ";";
}

int64_t opGetVideoServerPort(App& app) { return app.videoPort; }

std::string opGetVideoThumbnail(App&, std::string path) {
    auto native = platform::toNativePath(path);
    return native ? media::videoThumbnail(*native) : std::string();
}

int64_t opRequestVideoThumbnail(App& app, std::string path) {
    auto native = platform::toNativePath(path);
    return native ? app.thumbnails.request(*native) : 0;
}

void opCancelVideoThumbnail(App& app) { app.thumbnails.cancel(); }

int64_t opRequestThumbnails(App& app, PathListText paths, int64_t pixels) {
    if (!platform::hasPictureThumbnails()) return -1;
    if (!paths.paths) return 0;
    std::vector<media::ThumbnailRequest> requests;
    requests.reserve(paths.paths->size());
    // A path that maps to no file keeps an empty native path, which is answered with no picture.
    for (std::string& path : *paths.paths) {
        platform::NativePath native = platform::toNativePath(path).value_or(platform::NativePath{});
        requests.push_back({std::move(path), std::move(native)});
    }
    const int size = static_cast<int>(std::clamp<int64_t>(pixels, 16, 1024));
    return static_cast<int64_t>(app.pictures.want(std::move(requests), size));
}
