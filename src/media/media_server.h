#pragma once
// Loopback HTTP server that streams local audio and video to the page's media elements:
// GET http://127.0.0.1:PORT/file?path=<full path>&token=<per-run token>, with byte ranges.
// Only 127.0.0.1 listens; a request must name the loopback host with this port in its Host
// header and carry the token, else 403. Regular files only.
#include <memory>
#include <string>

namespace media {

struct PortRange {
    int first = 19800;
    int last = 19899;
};

struct MediaServerState;

struct MediaServer {
    int port = 0;  // 0 when no port of the range could be opened: no server runs
    std::shared_ptr<MediaServerState> state;
};

// Listens on the first free port of the range and serves every connection on its own thread.
MediaServer startMediaServer(std::string token, PortRange ports = {});

// Closes the listener and every open connection and waits for their threads. The program keeps
// its server for the whole run; tests stop theirs.
void stopMediaServer(MediaServer& server);

}  // namespace media
