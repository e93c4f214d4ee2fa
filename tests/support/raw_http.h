#pragma once
// A plain HTTP/1.1 client for server tests: sends request text exactly as written (so tests can
// send what a browser never would) and reads one response at a time off the same connection.
#include <map>
#include <string>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

struct RawReply {
    int status = 0;  // 0: no response (the connection closed or the reply did not parse)
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    bool has(const std::string& name) const { return headers.count(name) > 0; }
    std::string header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? "" : it->second;
    }
};

struct RawConnection {
    boost::asio::io_context ioc;
    boost::asio::ip::tcp::socket sock{ioc};
    boost::beast::flat_buffer buf;

    // Throws when nothing listens on the port.
    explicit RawConnection(int port) {
        sock.connect({boost::asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port)});
    }
    void send(const std::string& text) { boost::asio::write(sock, boost::asio::buffer(text)); }
    // `head`: the reply to a HEAD request has no body whatever its Content-Length says.
    RawReply read(bool head = false) {
        namespace http = boost::beast::http;
        http::response_parser<http::string_body> p;
        p.body_limit(1ull << 32);
        p.skip(head);
        boost::beast::error_code ec;
        http::read(sock, buf, p, ec);
        RawReply r;
        if (ec) return r;
        auto& res = p.get();
        r.status = static_cast<int>(res.result_int());
        for (const auto& f : res) {
            std::string name(f.name_string());
            for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            r.headers[name] = std::string(f.value());
        }
        r.body = std::move(res.body());
        return r;
    }
};

// One request on a new connection.
inline RawReply rawRequest(int port, const std::string& text, bool head = false) {
    RawConnection c(port);
    c.send(text);
    return c.read(head);
}
