#pragma once
// Loopback HTTP + WebSocket server for browser mode. Listens on 127.0.0.1 only. Every request
// must name the loopback host in its Host header and carry the per-run token; the socket's Origin
// must be the page's own. Anything else gets 403 with no content.
#include <functional>
#include <memory>
#include <string>

#include "host/content_type.h"

class WsPeer {
public:
    virtual ~WsPeer() = default;
    // Any thread: queues one text message; messages go out in call order.
    virtual void send(std::string text) = 0;
};

struct LoopbackHandlers {
    std::function<std::string()> page;  // the document, scripts inlined
    // Maps a page-given path to a native path of a regular file to serve; "" refuses.
    std::function<std::string(const std::string& path)> localFile;
    std::function<void(std::shared_ptr<WsPeer>)> opened;
    std::function<void(std::shared_ptr<WsPeer>, std::string)> message;
    std::function<void(std::shared_ptr<WsPeer>)> closed;
};

class LoopbackServer {
public:
    LoopbackServer(std::string token, LoopbackHandlers handlers);
    ~LoopbackServer();
    // Binds 127.0.0.1:port (0: any free port) and starts the network thread. Returns the port, or
    // -1 when it cannot listen.
    int start(int port);
    const std::string& token() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

