#pragma once
// Small proxies on loopback for the HTTP client's tests: an HTTP proxy (absolute-form requests
// forwarded to the server they name) and a SOCKS5 proxy (CONNECT, by name or IPv4 address),
// each asking for a login when given one. They count what they carried.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

class TestProxy {
public:
    enum class Kind { http, socks5 };
    // `user` "" asks for no login.
    TestProxy(Kind kind, std::string user = "", std::string password = "");
    ~TestProxy();
    TestProxy(const TestProxy&) = delete;
    TestProxy& operator=(const TestProxy&) = delete;

    int port() const { return port_; }
    int carried() const { return carried_.load(); }  // connections passed on to a server
    int refused() const { return refused_.load(); }  // logins refused or missing

private:
    void serve(int client);
    bool httpHandshake(int client, int& server, std::string& first);
    bool socksHandshake(int client, int& server);

    Kind kind_;
    std::string user_, password_;
    int listenFd_ = -1, port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> carried_{0}, refused_{0};
    std::thread acceptor_;
    std::vector<std::thread> workers_;
};
