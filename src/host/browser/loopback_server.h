#pragma once
// Loopback HTTP + WebSocket server for browser mode. Listens on 127.0.0.1 only. Every request
// must name the loopback host in its Host header and carry the per-run token; the socket's Origin
// must be the page's own. Anything else gets 403 with no content.
//
// Limits: a request head must arrive within 15 s of the previous answer (or of the connection),
// heads are at most 32 KiB, at most 64 connections and 16 page sockets at once (503 past that),
// socket messages at most 64 MiB. Pictures are streamed by worker threads, never by the thread that
// carries the page's calls; at most 32 picture answers at once, and pictures over 256 MiB are not
// served. A client that takes nothing of a picture answer for the stall limit (60 s) is dropped, so
// that clients which never read cannot hold the workers.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/web_host.h"
#include "platform/native_path.h"

class WsPeer {
public:
    virtual ~WsPeer() = default;
    // Any thread: queues one text message; messages go out in call order.
    virtual void send(std::string text) = 0;
    // Any thread: queues one message made of `head` followed by `body`, written from both as they
    // are (a body shared by several sockets is neither copied nor joined to its head).
    virtual void send(std::string head, std::shared_ptr<const std::string> body) = 0;
    // Any thread: waits until at most `bytes` of the messages sent are not yet written (or were
    // dropped with the socket); false when `timeout` went by first.
    virtual bool waitQueuedBelow(size_t bytes, std::chrono::milliseconds timeout) = 0;
    // Any thread: closes the socket with a policy-violation status after the queued messages.
    virtual void close(const std::string& reason) = 0;
};

struct PageResponse {
    std::string html;
    std::string csp;  // the document's Content-Security-Policy header
};

struct LoopbackHandlers {
    std::function<PageResponse()> page;  // the document, scripts inlined
    // Maps a page-given path to the native path of a file to serve; nothing refuses.
    std::function<std::optional<platform::NativePath>(const std::string& path)> localFile;
    std::function<void(std::shared_ptr<WsPeer>)> opened;
    std::function<void(std::shared_ptr<WsPeer>, std::string)> message;
    std::function<void(std::shared_ptr<WsPeer>)> closed;
};


struct LoopbackLimits {
    // A picture's reader that takes nothing this long is dropped; unset: the picture policy's limit.
    std::optional<std::chrono::milliseconds> pictureStall;
};

class LoopbackServer {
public:
    LoopbackServer(std::string token, LoopbackHandlers handlers, LoopbackLimits limits = {});
    ~LoopbackServer();
    // Binds 127.0.0.1:port (0: any free port) and starts the network thread. Returns the port, or
    // -1 when it cannot listen.
    int start(int port);
    const std::string& token() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

