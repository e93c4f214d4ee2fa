#include "host/ops_media.h"

#include "host/app.h"
#include "media/media_server.h"
#include "media/video_thumbnail.h"
#include "platform/paths.h"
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
