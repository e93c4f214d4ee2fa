#include "media/media_server.h"

#include <condition_variable>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>
#include <utility>  // before Asio, which needs std::exchange

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "media/byte_range.h"
#include "media/media_type.h"
#include "platform/paths.h"
#include "platform/send_file.h"
#include "util/url_query.h"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace media {

struct MediaServerState {
    std::string token;
    int port = 0;
    net::io_context ioc{1};
    tcp::acceptor acceptor{ioc};
    std::thread listener;
    std::mutex mu;
    std::condition_variable idle;
    std::set<tcp::socket*> open;  // connections being served
    bool stopping = false;
};

namespace {

using Request = http::request<http::string_body>;

// A request body is read and dropped; nothing the server answers needs one.
constexpr uint64_t kBodyLimit = 1 << 20;

struct OpenFile {
    platform::FileHandle f = platform::kNoFile;
    ~OpenFile() { platform::closeFile(f); }
};

// Sends a plain-text answer; false when the connection is to be closed.
bool sendText(tcp::socket& sock, const Request& req, http::status status, std::string_view text,
              std::string_view contentRange = {}) {
    http::response<http::string_body> res{status, req.version()};
    if (!text.empty()) res.set(http::field::content_type, "text/plain; charset=utf-8");
    if (!contentRange.empty()) res.set(http::field::content_range, std::string(contentRange));
    res.body() = std::string(text);
    res.prepare_payload();
    if (req.method() == http::verb::head) res.body().clear();  // same headers, no body
    res.keep_alive(req.keep_alive());
    beast::error_code ec;
    http::write(sock, res, ec);
    return !ec && res.keep_alive();
}

bool hostAllowed(const MediaServerState& st, const Request& req) {
    beast::string_view host = req[http::field::host];
    std::string port = ":" + std::to_string(st.port);
    return host == "127.0.0.1" + port || host == "localhost" + port;
}

bool serveFile(tcp::socket& sock, const Request& req, const std::string& target) {
    std::string path = util::queryParam(target, "path");
    if (path.empty()) return sendText(sock, req, http::status::not_found, "missing path\n");

    // A full path only: a relative one would name files below wherever this process runs.
    std::string native = platform::toNative(path);
    if (native.empty() || native.front() != '/' || native.find('\0') != std::string::npos ||
        platform::fileSize(native) < 0)
        return sendText(sock, req, http::status::not_found, "not found\n");
    OpenFile file;
    int64_t size = 0;
    file.f = platform::openRegularForRead(native, size);
    if (file.f == platform::kNoFile) return sendText(sock, req, http::status::not_found, "open failed\n");

    beast::string_view rangeHeader = req[http::field::range];
    ByteRange range = parseRange(std::string_view(rangeHeader.data(), rangeHeader.size()), size);
    if (range.kind == ByteRange::Unsatisfiable)
        return sendText(sock, req, http::status::range_not_satisfiable, "invalid range\n",
                        "bytes */" + std::to_string(size));
    bool partial = range.kind == ByteRange::Partial;
    int64_t start = partial ? range.start : 0;
    int64_t length = partial ? range.end - range.start + 1 : size;

    http::response<http::empty_body> res{partial ? http::status::partial_content : http::status::ok, req.version()};
    res.set(http::field::content_type, mediaTypeFor(path));
    res.set(http::field::accept_ranges, "bytes");
    if (partial)
        res.set(http::field::content_range, "bytes " + std::to_string(range.start) + "-" +
                                                std::to_string(range.end) + "/" + std::to_string(size));
    res.content_length(static_cast<uint64_t>(length));
    res.keep_alive(req.keep_alive());
    http::response_serializer<http::empty_body> sr{res};
    beast::error_code ec;
    http::write_header(sock, sr, ec);
    if (ec) return false;
    if (req.method() != http::verb::head && length > 0 &&
        !platform::sendFileRange(static_cast<intptr_t>(sock.native_handle()), file.f, start, length))
        return false;  // the peer went away, or the file shrank under us
    return res.keep_alive();
}

// Answers one request; false when the connection is to be closed.
bool answer(const MediaServerState& st, tcp::socket& sock, const Request& req) {
    std::string target(req.target());
    if (!hostAllowed(st, req) || !util::constantTimeEqual(util::queryParam(target, "token"), st.token))
        return sendText(sock, req, http::status::forbidden, "forbidden\n");
    if (target.substr(0, target.find('?')) != "/file")
        return sendText(sock, req, http::status::not_found, "404 page not found\n");
    if (req.method() == http::verb::options) return sendText(sock, req, http::status::ok, "");
    return serveFile(sock, req, target);
}

void serveConnection(MediaServerState& st, tcp::socket& sock) {
    beast::flat_buffer buf;
    for (;;) {
        http::request_parser<http::string_body> parser;
        parser.body_limit(kBodyLimit);
        beast::error_code ec;
        http::read(sock, buf, parser, ec);
        if (ec) {
            bool malformed = ec.category() == beast::http::make_error_code(http::error::bad_target).category() &&
                             ec != http::error::end_of_stream && ec != http::error::partial_message;
            if (malformed) {
                Request bad{http::verb::get, "/", 11};
                bad.keep_alive(false);
                sendText(sock, bad, http::status::bad_request, "bad request\n");
            }
            return;
        }
        if (!answer(st, sock, parser.get())) return;
    }
}

void runConnection(std::shared_ptr<MediaServerState> st, std::unique_ptr<tcp::socket> sock) {
    {
        std::lock_guard lk(st->mu);
        if (st->stopping) {
            sock.reset();
            return;
        }
        st->open.insert(sock.get());
    }
    serveConnection(*st, *sock);
    beast::error_code ec;
    sock->shutdown(tcp::socket::shutdown_both, ec);
    {
        std::lock_guard lk(st->mu);
        st->open.erase(sock.get());
    }
    st->idle.notify_all();
    sock.reset();  // before the state it belongs to can go
}

void acceptNext(MediaServerState* st, std::weak_ptr<MediaServerState> weak) {
    st->acceptor.async_accept([st, weak](beast::error_code ec, tcp::socket s) {
        if (!st->acceptor.is_open()) return;
        if (!ec) {
            // Headers and a small range go out at once instead of waiting for a delayed ACK.
            s.set_option(tcp::no_delay(true), ec);
            auto sock = std::make_unique<tcp::socket>(std::move(s));
            if (auto shared = weak.lock()) {
                try {
                    std::thread(runConnection, std::move(shared), std::move(sock)).detach();
                } catch (const std::system_error&) {
                    // no thread to serve it: the socket closes
                }
            }
        } else if (ec != net::error::operation_aborted) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));  // e.g. out of descriptors
        }
        acceptNext(st, weak);
    });
}

bool listenOn(MediaServerState& st, int port) {
    beast::error_code ec;
    tcp::endpoint ep(net::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port));
    st.acceptor.open(ep.protocol(), ec);
    // Lets a restarted program take its port back while old connections linger in TIME_WAIT;
    // on Linux it never lets two listeners share a port.
    if (!ec) st.acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) st.acceptor.bind(ep, ec);
    if (!ec) st.acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (!ec) return true;
    beast::error_code ignored;
    st.acceptor.close(ignored);
    return false;
}

}  // namespace

MediaServer startMediaServer(std::string token, PortRange ports) {
    auto st = std::make_shared<MediaServerState>();
    st->token = std::move(token);
    for (int p = ports.first; p <= ports.last && st->port == 0; ++p)
        if (p > 0 && p < 65536 && listenOn(*st, p)) st->port = p;
    if (st->port == 0) return {};
    acceptNext(st.get(), st);
    st->listener = std::thread([raw = st.get()] { raw->ioc.run(); });
    return {st->port, st};
}

void stopMediaServer(MediaServer& server) {
    auto st = std::move(server.state);
    server.port = 0;
    if (!st) return;
    st->ioc.stop();
    if (st->listener.joinable()) st->listener.join();
    beast::error_code ec;
    st->acceptor.close(ec);
    std::unique_lock lk(st->mu);
    st->stopping = true;
    for (tcp::socket* s : st->open) s->shutdown(tcp::socket::shutdown_both, ec);
    st->idle.wait(lk, [&] { return st->open.empty(); });
}

}  // namespace media
