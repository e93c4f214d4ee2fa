#pragma once
// A loopback HTTP server for the HTTP client tests on Windows: one payload with byte ranges at
// "/file", a redirect to it at "/redirect", the request's own head as the body at "/echo", a body
// that stops after 10 of 100 bytes at "/stall", no answer at all at "/hang", a refusal with a text
// of its own at "/gone" and a redirect to it at "/redirect-gone", a file behind the Basic login
// ann / "pw 1" at "/private"; as a proxy, an absolute-form request is answered for its path. One
// request per connection; 127.0.0.1 only.
#include <boost/asio.hpp>

#include <atomic>
#include <list>
#include <mutex>
#include <string>
#include <thread>

class HttpPeer {
public:
    explicit HttpPeer(std::string payload) : payload_(std::move(payload)) {
        acceptor_.open(tcp::v4());
        acceptor_.bind(tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
        acceptor_.listen();
        accepting_ = std::thread([this] { acceptLoop(); });
    }
    ~HttpPeer() {
        stopping_ = true;
        boost::system::error_code ec;
        acceptor_.close(ec);
        accepting_.join();
        std::lock_guard lk(mu_);
        for (auto& c : connections_) c.socket.shutdown(tcp::socket::shutdown_both, ec), c.socket.close(ec);
        for (auto& c : connections_) c.worker.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + path;
    }
    int requests() const { return requests_; }

private:
    using tcp = boost::asio::ip::tcp;
    struct Connection {
        tcp::socket socket;
        std::thread worker;
    };

    void acceptLoop() {
        for (;;) {
            tcp::socket s(io_);
            boost::system::error_code ec;
            acceptor_.accept(s, ec);
            if (ec || stopping_) return;
            std::lock_guard lk(mu_);
            connections_.push_back({std::move(s), {}});
            Connection& c = connections_.back();
            c.worker = std::thread([this, &c] { serve(c.socket); });
        }
    }

    // One answer, then the end of the connection, which every answer also announces.
    void serve(tcp::socket& s) {
        answer(s);
        boost::system::error_code ec;
        s.shutdown(tcp::socket::shutdown_send, ec);
    }

    void answer(tcp::socket& s) {
        boost::system::error_code ec;
        boost::asio::streambuf in;
        boost::asio::read_until(s, in, "\r\n\r\n", ec);
        if (ec) return;
        ++requests_;
        std::string head(boost::asio::buffers_begin(in.data()), boost::asio::buffers_end(in.data()));
        head = head.substr(0, head.find("\r\n\r\n") + 4);
        std::string method = head.substr(0, head.find(' '));
        std::string target = head.substr(method.size() + 1, head.find(' ', method.size() + 1) - method.size() - 1);
        if (target.rfind("http://", 0) == 0) target = target.substr(target.find('/', 7));  // asked as a proxy
        auto send = [&](std::string text) {
            text.insert(text.find("\r\n") + 2, "Connection: close\r\n");
            boost::asio::write(s, boost::asio::buffer(text), ec);
        };
        if (target == "/hang") {
            char byte;
            s.read_some(boost::asio::buffer(&byte, 1), ec);  // until the client or the server leaves
            return;
        }
        if (target == "/redirect") return send("HTTP/1.1 302 Found\r\nLocation: /file\r\nContent-Length: 0\r\n\r\n");
        if (target == "/echo")
            return send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(head.size()) + "\r\n\r\n" + head);
        if (target == "/stall") {
            send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
            char byte;
            s.read_some(boost::asio::buffer(&byte, 1), ec);
            return;
        }
        if (target == "/private") {
            if (head.find("\r\nAuthorization: Basic YW5uOnB3IDE=\r\n") != std::string::npos)
                return send("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecret");
            return send(
                "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"files\"\r\nContent-Length: 0\r\n\r\n");
        }
        if (target == "/gone") return send("HTTP/1.1 410 Gone Away\r\nContent-Length: 9\r\n\r\nnot here.");
        if (target == "/redirect-gone")
            return send("HTTP/1.1 302 Found\r\nLocation: /gone\r\nContent-Length: 0\r\n\r\n");
        if (target != "/file") return send("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        int64_t from = 0, to = static_cast<int64_t>(payload_.size()) - 1;
        std::string status = "200 OK", range;
        if (auto r = head.find("\r\nRange: bytes="); r != std::string::npos) {
            std::string spec = head.substr(r + 15, head.find("\r\n", r + 2) - r - 15);
            from = std::stoll(spec.substr(0, spec.find('-')));
            if (spec.back() != '-') to = std::min(to, std::stoll(spec.substr(spec.find('-') + 1)));
            status = "206 Partial Content";
            range = "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(to) + "/" +
                    std::to_string(payload_.size()) + "\r\n";
        }
        std::string answer = "HTTP/1.1 " + status + "\r\nAccept-Ranges: bytes\r\n" + range +
                             "Content-Length: " + std::to_string(to - from + 1) + "\r\nETag: \"v1\"\r\n\r\n";
        if (method != "HEAD") answer += payload_.substr(static_cast<size_t>(from), static_cast<size_t>(to - from + 1));
        send(answer);
    }

    std::string payload_;
    boost::asio::io_context io_;
    tcp::acceptor acceptor_{io_};
    std::thread accepting_;
    std::mutex mu_;
    std::list<Connection> connections_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> requests_{0};
};
