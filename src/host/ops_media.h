#pragma once
// Media preview: the loopback media server and video thumbnails.
#include <cstdint>
#include <string>

#include "host/bind.h"

struct App;

// Starts the media server for the whole run with the per-run token; returns its port, 0 when
// no port could be opened.
int startVideoServer(const std::string& token);
// The page-load script that hands the page the media server's token: "window.__mediaToken = ...;".
std::string mediaTokenScript(const std::string& token);

int64_t opGetVideoServerPort(App& app);
std::string opGetVideoThumbnail(App& app, std::string path);
// Starts a thumbnail run in the background and answers its ticket at once (0 when the path is
// no regular file); "video_thumbnail_ready"(ticket, picture) follows. A newer request or a
// cancel kills the run in flight, which then sends nothing.
int64_t opRequestVideoThumbnail(App& app, std::string path);
void opCancelVideoThumbnail(App& app);
// Asks for the thumbnails of pictures shown at `pixels` device pixels, replacing the requests
// still waiting (entries no longer in view), and answers at once how many were queued;
// "thumbnail_ready"(path, picture) follows for each ("" when none could be made). -1 where the
// host makes no thumbnails (the page then shows pictures its own way).
int64_t opRequestThumbnails(App& app, PathListText paths, int64_t pixels);
