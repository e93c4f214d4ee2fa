#pragma once
// The HTTP client of the transfer engine and the update check: redirects followed (at most 10)
// unless asked otherwise, HTTP and HTTPS only. libcurl on Linux (platform/linux/http_client.cpp,
// one connection per request), WinHTTP on Windows (platform/windows/http_client.cpp: one session
// per user agent for the process, whose kept-alive connections later requests reuse; the
// system's proxy; a redirect from https to http is refused and the request fails).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace http {

struct Request {
    std::string url;  // a "#" fragment is left out of the request
    std::string userAgent;
    std::vector<std::string> headers;  // "Name: value"
    bool head = false;
    long timeoutMs = 0;       // whole request; 0 = none
    long stallSeconds = 0;    // fail when nothing arrives for this long (connection included); 0 = never
    size_t bufferBytes = 0;   // receive buffer; 0 = the library's default
    bool followRedirects = true;  // false: a redirect answer is the answer
    // The connection's receive buffer, fixed; 0: the system's, which grows with the rate the
    // program reads at. A reader that keeps to a speed limit fixes it small, else the system
    // takes in megabytes beyond the limit while the buffer grows. Linux only: WinHTTP has no
    // such setting and Windows sizes its receive window by itself.
    int receiveWindowBytes = 0;
    // A login for the server (HTTP Basic or Digest, whichever it asks for); "" user: none. It is
    // never sent to another host a redirect leads to.
    std::string user = {}, password = {};
};

struct Response {
    long status = 0;             // 0 when no response came
    std::string reason;          // the status line's text after the code ("Not Found"); HTTP/2 has none
    int64_t contentLength = -1;  // declared length of the body, -1 when none
    std::map<std::string, std::string> headers;  // last response's headers, names in lower case
    std::string header(const std::string& lowerName) const {
        auto it = headers.find(lowerName);
        return it == headers.end() ? std::string() : it->second;
    }
};

enum class End {
    Complete,    // the whole body arrived
    Stopped,     // a hook asked to stop
    Failed,      // no response, a broken connection, a stall or a time-out
};

struct Hooks {
    // Once, when the final response's headers are in (before its first body byte, or at the end
    // of a response without a body). Returning false ends the request (End::Stopped).
    std::function<bool(const Response&)> onHeaders;
    // Each piece of the body. Returning false ends the request (End::Stopped).
    std::function<bool(const char*, size_t)> onBody;
    // Polled while waiting for the network; returning true ends the request (End::Stopped).
    std::function<bool()> stop;
};

// The proxy every request goes through (the download manager's setting), process-wide.
struct Proxy {
    enum class Mode { none, system, manual };
    Mode mode = Mode::system;  // system: the desktop's proxy settings and https_proxy/all_proxy
    bool socks5 = false;       // manual: a SOCKS5 proxy (names resolved by it), else an HTTP one
    std::string host;
    int port = 0;
    std::string user, password;  // the proxy's login; "" user: none
};
void setProxy(const Proxy& proxy);
Proxy currentProxy();
// The manual proxy's address as libcurl and the settings write it: "http://host:port" or
// "socks5h://host:port"; "" for another mode or without a host.
std::string manualProxyUrl(const Proxy& proxy);

// The host name of an http or https URL (without port or brackets); "" when the URL is not one.
std::string hostOf(const std::string& url);

// Sends the request and streams the answer through the hooks. `resp` receives what came of it.
End perform(const Request& req, Hooks& hooks, Response& resp);

}  // namespace http
