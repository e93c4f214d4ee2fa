#pragma once
// A loopback HTTP server for the download tests. Serves one payload with byte ranges and, per
// request, whatever fault the test scripts: no ranges, 200 to a range, a wrong Content-Range,
// more bytes than asked, slow bodies, drops mid-body, stalls, redirects, false lengths, no answer,
// heads that never end, bodies held until the test lets them go, bytes altered past an offset,
// error statuses with a body and the server's own status text (or none).
// Listens on 127.0.0.1
// only; one request per connection.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_handle.h"

struct TestRequest {
    std::string method;  // "GET", "HEAD"
    std::string target;  // "/file"
    std::map<std::string, std::string> headers;  // names in lower case
    bool hasRange = false;
    int64_t from = 0, to = -1;  // the Range asked for; to = -1 for an open end
};

// How to answer one request; the defaults give a correct answer with range support.
struct Plan {
    int status = 0;                   // 0: 200, or 206 for a range
    std::string reason;               // status text; "" for the usual one of the status
    bool noReason = false;            // a status line without text (as HTTP/2 answers have none)
    bool ignoreRange = false;         // answer a range with 200 and the whole payload
    bool acceptRanges = true;         // send "Accept-Ranges: bytes"
    bool sendLength = true;           // send Content-Length (without it the body ends at close)
    bool unknownTotal = false;        // Content-Range ".../*"
    std::string contentRange;         // replaces the Content-Range value
    int64_t extraBytes = 0;           // body goes on this many bytes past the range (next bytes of the payload)
    int64_t dropAfter = -1;           // close the connection after this many body bytes
    int64_t stallAfter = -1;          // after this many body bytes send nothing until the server stops
    int64_t bytesPerSecond = 0;       // slow body: this rate
    std::string redirectTo;           // answer 302 with this Location
    std::string body;                 // replaces the payload for this answer (no ranges applied)
    std::string contentType;          // sent as Content-Type when not empty
    std::string contentLength;        // sent as Content-Length instead of the true one when not empty
    bool hang = false;                // read the request, then send nothing until the server stops
    bool endlessHeaders = false;      // after the status line, header lines until the client leaves
    int64_t holdAfter = -1;           // after this many body bytes, send nothing while hold() is true
    std::function<bool()> hold;
    std::function<int64_t()> alterFrom;  // payload bytes at offsets from this on go out inverted (-1: none)
    std::vector<std::string> headers; // further "Name: value" lines of the answer
};

// How the server's connections behave on the wire; the defaults are loopback's own. Loopback's
// 64 KiB segments and growing send buffers make what the server has sent run in bursts ahead of
// what the client took; a path like a real network's keeps the two close.
struct NetworkPath {
    int segmentBytes = 0;     // TCP segment size (MSS)
    int sendBufferBytes = 0;  // the connections' send buffer
};

class TestServer {
public:
    explicit TestServer(std::string payload, NetworkPath path = {});
    ~TestServer();
    TestServer(const TestServer&) = delete;

    std::string url(const std::string& path = "/file") const;
    void setPlan(std::function<Plan(const TestRequest&)> p);
    // Serves other bytes from the next request on (a file replaced on the server).
    void setPayload(std::string payload);
    std::vector<TestRequest> requests();
    // Body bytes sent for GET requests so far.
    int64_t bodyBytesSent() const { return sent_.load(); }
    // Connections still being answered.
    size_t openConnections() {
        std::lock_guard lk(mu_);
        return fds_.size();
    }
    // The most connections that were ever being answered at once.
    size_t peakConnections() {
        std::lock_guard lk(mu_);
        return peak_;
    }
    // Header bytes sent by endless-header answers so far.
    int64_t fillBytesSent() const { return fill_.load(); }

private:
    void acceptLoop();
    void serve(platform::FileHandle conn);
    bool sendAll(int fd, const char* p, size_t n);
    bool sleepUnlessStopping(std::chrono::milliseconds d);

    std::shared_ptr<const std::string> payload_;  // under mu_
    platform::FileHandle listen_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int64_t> sent_{0};
    std::atomic<int64_t> fill_{0};
    std::thread acceptor_;
    std::mutex mu_;
    std::function<Plan(const TestRequest&)> plan_;
    std::vector<TestRequest> log_;
    std::vector<std::thread> conns_;
    std::vector<int> fds_;
    size_t peak_ = 0;  // under mu_
};

// Deterministic test payload of n bytes.
std::string makePayload(size_t n, uint32_t seed = 1);
// Hex SHA-256 of bytes (for checking whole files).
std::string sha256Hex(const std::string& bytes);
