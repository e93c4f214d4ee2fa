#include "support/test_proxy.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "util/base64.h"

namespace {

bool readExact(int fd, void* buf, size_t n) {
    auto* p = static_cast<char*>(buf);
    while (n) {
        ssize_t r = ::recv(fd, p, n, 0);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

bool sendAll(int fd, const void* buf, size_t n) {
    const auto* p = static_cast<const char*>(buf);
    while (n) {
        ssize_t r = ::send(fd, p, n, MSG_NOSIGNAL);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

int connectTo(const std::string& host, int port) {
    addrinfo hints{}, *res = nullptr;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &res) != 0) return -1;
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd >= 0 && ::connect(fd, res->ai_addr, res->ai_addrlen) != 0) {
        ::close(fd);
        fd = -1;
    }
    ::freeaddrinfo(res);
    return fd;
}

// Both ways until either side closes.
void pipeBoth(int a, int b, const std::string& first) {
    if (!first.empty() && !sendAll(b, first.data(), first.size())) return;
    char buf[65536];
    pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, 30000) <= 0) return;
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
            if (n <= 0 || !sendAll(fds[1 - i].fd, buf, static_cast<size_t>(n))) return;
        }
    }
}

}  // namespace

TestProxy::TestProxy(Kind kind, std::string user, std::string password)
    : kind_(kind), user_(std::move(user)), password_(std::move(password)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    ::listen(listenFd_, 64);
    acceptor_ = std::thread([this] {
        while (!stop_) {
            int c = ::accept(listenFd_, nullptr, nullptr);
            if (c < 0) return;
            workers_.emplace_back([this, c] { serve(c); });
        }
    });
}

TestProxy::~TestProxy() {
    stop_ = true;
    ::shutdown(listenFd_, SHUT_RDWR);
    acceptor_.join();
    ::close(listenFd_);
    for (auto& w : workers_) w.join();
}

void TestProxy::serve(int client) {
    int server = -1;
    std::string first;  // what goes to the server before the rest is piped
    bool ok = kind_ == Kind::http ? httpHandshake(client, server, first) : socksHandshake(client, server);
    if (ok) {
        ++carried_;
        pipeBoth(client, server, first);
    }
    if (server >= 0) ::close(server);
    ::close(client);
}

bool TestProxy::httpHandshake(int client, int& server, std::string& first) {
    // The request head: "GET http://host:port/path HTTP/1.1", its headers, an empty line.
    std::string head;
    char c;
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        if (!readExact(client, &c, 1)) return false;
        head += c;
    }
    if (!user_.empty()) {
        std::string lower = head;
        for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        size_t at = lower.find("\r\nproxy-authorization:");
        std::string value;
        if (at != std::string::npos) {
            size_t from = head.find_first_not_of(' ', at + 22), to = head.find("\r\n", at + 2);
            value = head.substr(from, to - from);
        }
        if (value != "Basic " + util::base64Encode(user_ + ":" + password_)) {
            ++refused_;
            const char* no =
                "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"t\"\r\n"
                "Content-Length: 0\r\n\r\n";
            sendAll(client, no, std::strlen(no));
            return false;
        }
    }
    size_t sp = head.find(' '), at = head.find("http://", sp);
    if (sp == std::string::npos || at != sp + 1) return false;
    size_t hostStart = at + 7, pathStart = head.find('/', hostStart);
    std::string hostPort = head.substr(hostStart, pathStart - hostStart);
    size_t colon = hostPort.rfind(':');
    std::string host = hostPort.substr(0, colon);
    int port = colon == std::string::npos ? 80 : std::stoi(hostPort.substr(colon + 1));
    server = connectTo(host, port);
    if (server < 0) return false;
    // Origin form towards the server; the connection closes after one answer.
    first = head.substr(0, sp + 1) + head.substr(pathStart);
    return true;
}

bool TestProxy::socksHandshake(int client, int& server) {
    unsigned char hello[2];
    if (!readExact(client, hello, 2) || hello[0] != 5) return false;
    unsigned char methods[255];
    if (!readExact(client, methods, hello[1])) return false;
    unsigned char want = user_.empty() ? 0x00 : 0x02;
    bool offered = std::memchr(methods, want, hello[1]) != nullptr;
    // Counted before the answer: the client may be gone once it has read it.
    if (!offered) ++refused_;
    unsigned char choice[2] = {5, static_cast<unsigned char>(offered ? want : 0xff)};
    sendAll(client, choice, 2);
    if (!offered) return false;
    if (want == 0x02) {  // RFC 1929: version 1, user, password
        unsigned char v, n;
        if (!readExact(client, &v, 1) || !readExact(client, &n, 1)) return false;
        std::string u(n, '\0');
        if (!readExact(client, u.data(), n) || !readExact(client, &n, 1)) return false;
        std::string p(n, '\0');
        if (!readExact(client, p.data(), n)) return false;
        bool good = u == user_ && p == password_;
        if (!good) ++refused_;
        unsigned char status[2] = {1, static_cast<unsigned char>(good ? 0 : 1)};
        sendAll(client, status, 2);
        if (!good) return false;
    }
    unsigned char req[4];
    if (!readExact(client, req, 4) || req[1] != 1) return false;
    std::string host;
    if (req[3] == 1) {
        unsigned char ip[4];
        if (!readExact(client, ip, 4)) return false;
        host = std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." +
               std::to_string(ip[3]);
    } else if (req[3] == 3) {
        unsigned char n;
        if (!readExact(client, &n, 1)) return false;
        host.assign(n, '\0');
        if (!readExact(client, host.data(), n)) return false;
    } else {
        return false;
    }
    unsigned char portBytes[2];
    if (!readExact(client, portBytes, 2)) return false;
    server = connectTo(host, portBytes[0] << 8 | portBytes[1]);
    unsigned char reply[10] = {5, static_cast<unsigned char>(server >= 0 ? 0 : 5), 0, 1, 0, 0, 0, 0, 0, 0};
    sendAll(client, reply, sizeof reply);
    return server >= 0;
}
