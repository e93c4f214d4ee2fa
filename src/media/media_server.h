#pragma once
// Loopback HTTP server that streams local audio and video to the page's media elements:
// GET http://127.0.0.1:PORT/file?path=<full path>&token=<per-run token>, with byte ranges.
// Only 127.0.0.1 listens; a request must name the loopback host with this port in its Host
// header and carry the token, else 403. Regular files only.
//
// Connections are served by a few event-loop threads, not one thread each: a connection costs a
// socket and a small record until it ends. Every phase has a time limit, and connections past
// the cap are answered 503 at once.
#include <chrono>
#include <memory>
#include <string>

namespace media {

struct PortRange {
    int first = 19800;
    int last = 19899;
};

struct ServerLimits {
    int maxConnections = 64;                        // open at once; more are answered 503
    std::chrono::milliseconds headTime{15000};      // to send a request head (and its small body)
    std::chrono::milliseconds idleTime{60000};      // between requests on a kept-alive connection
    std::chrono::milliseconds sendStall{60000};     // a reader that takes nothing for this long is dropped
};

struct MediaServerState;

struct MediaServer {
    int port = 0;  // 0 when no port of the range could be opened: no server runs
    std::shared_ptr<MediaServerState> state;
};

// Listens on the first free port of the range.
MediaServer startMediaServer(std::string token, PortRange ports = {}, ServerLimits limits = {});

// Connections being served now (refused ones not counted).
int connectionCount(const MediaServer& server);

// Closes the listener and every open connection and waits for the server's threads. The program
// keeps its server for the whole run; tests stop theirs.
void stopMediaServer(MediaServer& server);

}  // namespace media
