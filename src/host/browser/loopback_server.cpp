#include "host/browser/loopback_server.h"

#include <sys/stat.h>

#include <optional>
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <fstream>
#include <sstream>
#include <thread>

#include "util/url_query.h"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using util::constantTimeEqual;
using util::queryParam;

namespace {

struct Shared {
    std::string token;
    int port = 0;
    LoopbackHandlers h;
};

class WsSession : public WsPeer, public std::enable_shared_from_this<WsSession> {
public:
    WsSession(tcp::socket&& s, std::shared_ptr<Shared> sh) : ws_(std::move(s)), sh_(std::move(sh)) {}

    void accept(http::request<http::string_body> req) {
        ws_.read_message_max(64 * 1024 * 1024);
        ws_.auto_fragment(false);  // one frame per message: the browser reassembles fragments slowly
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        ws_.async_accept(req, [self = shared_from_this()](beast::error_code ec) {
            if (ec) return;
            if (self->sh_->h.opened) self->sh_->h.opened(self);
            self->read();
        });
    }

    void send(std::string text) override {
        net::post(ws_.get_executor(), [self = shared_from_this(), t = std::move(text)]() mutable {
            self->outbox_.push_back(std::move(t));
            if (self->outbox_.size() == 1) self->write();
        });
    }

private:
    void read() {
        ws_.async_read(buf_, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec) {
                self->closedOnce();
                return;
            }
            std::string msg = beast::buffers_to_string(self->buf_.data());
            self->buf_.consume(self->buf_.size());
            if (self->sh_->h.message) self->sh_->h.message(self, std::move(msg));
            self->read();
        });
    }

    void write() {
        ws_.binary(true);  // the page decodes UTF-8 itself: far cheaper than text frames for large listings
        ws_.async_write(net::buffer(outbox_.front()), [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec) {
                self->outbox_.clear();
                return;
            }
            self->outbox_.pop_front();
            if (!self->outbox_.empty()) self->write();
        });
    }

    void closedOnce() {
        if (closed_) return;
        closed_ = true;
        if (sh_->h.closed) sh_->h.closed(shared_from_this());
    }

    websocket::stream<beast::tcp_stream> ws_;
    std::shared_ptr<Shared> sh_;
    beast::flat_buffer buf_;
    std::deque<std::string> outbox_;
    bool closed_ = false;
};

class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(tcp::socket&& s, std::shared_ptr<Shared> sh) : stream_(std::move(s)), sh_(std::move(sh)) {}

    void run() { read(); }

private:
    void read() {
        parser_.emplace();
        parser_->body_limit(64 * 1024);
        stream_.expires_after(std::chrono::seconds(60));
        http::async_read(stream_, buf_, *parser_, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec) {
                beast::error_code ignored;
                self->stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
                return;
            }
            self->handle(self->parser_->release());
        });
    }

    bool hostAllowed(const http::request<http::string_body>& req, std::string& host) const {
        host = std::string(req[http::field::host]);
        std::string p = std::to_string(sh_->port);
        return host == "127.0.0.1:" + p || host == "localhost:" + p;
    }

    void handle(http::request<http::string_body> req) {
        std::string host;
        std::string target(req.target());
        std::string path = target.substr(0, target.find('?'));
        bool tokenOk = constantTimeEqual(queryParam(target, "token"), sh_->token);
        if (!hostAllowed(req, host) || !tokenOk) return respond(req, http::status::forbidden, "", "");

        if (websocket::is_upgrade(req)) {
            std::string origin(req[http::field::origin]);
            if (path != "/ws" || origin != "http://" + host) return respond(req, http::status::forbidden, "", "");
            stream_.expires_never();
            std::make_shared<WsSession>(stream_.release_socket(), sh_)->accept(std::move(req));
            return;
        }
        if (req.method() != http::verb::get && req.method() != http::verb::head)
            return respond(req, http::status::method_not_allowed, "", "");
        if (path == "/") return respond(req, http::status::ok, sh_->h.page ? sh_->h.page() : "", "text/html; charset=utf-8");
        if (path == "/file") return serveFile(req, queryParam(target, "path"));
        respond(req, http::status::not_found, "", "");
    }

    void serveFile(const http::request<http::string_body>& req, const std::string& pagePath) {
        std::string native = sh_->h.localFile ? sh_->h.localFile(pagePath) : "";
        struct stat st {};
        if (native.empty() || ::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return respond(req, http::status::not_found, "", "");
        std::ifstream in(native, std::ios::binary);
        if (!in) return respond(req, http::status::not_found, "", "");
        std::ostringstream ss;
        ss << in.rdbuf();
        respond(req, http::status::ok, ss.str(), contentTypeFor(native));
    }

    void respond(const http::request<http::string_body>& req, http::status status, std::string body,
                 const std::string& type) {
        auto res = std::make_shared<http::response<http::string_body>>(status, req.version());
        res->set(http::field::server, "oskeli");
        res->set(http::field::cache_control, "no-store");
        res->set("X-Content-Type-Options", "nosniff");
        if (!type.empty()) res->set(http::field::content_type, type);
        bool head = req.method() == http::verb::head;
        res->body() = head ? "" : std::move(body);
        res->prepare_payload();
        res->keep_alive(req.keep_alive() && status == http::status::ok);
        http::async_write(stream_, *res, [self = shared_from_this(), res](beast::error_code ec, size_t) {
            if (ec || !res->keep_alive()) {
                beast::error_code ignored;
                self->stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
                return;
            }
            self->read();
        });
    }

    beast::tcp_stream stream_;
    std::shared_ptr<Shared> sh_;
    beast::flat_buffer buf_;
    std::optional<http::request_parser<http::string_body>> parser_;
};

}  // namespace

struct LoopbackServer::Impl {
    net::io_context ioc{1};
    tcp::acceptor acceptor{ioc};
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::thread thread;

    void accept() {
        acceptor.async_accept(net::make_strand(ioc), [this](beast::error_code ec, tcp::socket s) {
            if (!ec) std::make_shared<HttpSession>(std::move(s), shared)->run();
            if (acceptor.is_open()) accept();
        });
    }
};

LoopbackServer::LoopbackServer(std::string token, LoopbackHandlers handlers) : impl_(std::make_unique<Impl>()) {
    impl_->shared->token = std::move(token);
    impl_->shared->h = std::move(handlers);
}

LoopbackServer::~LoopbackServer() {
    impl_->ioc.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

const std::string& LoopbackServer::token() const { return impl_->shared->token; }

int LoopbackServer::start(int port) {
    beast::error_code ec;
    tcp::endpoint ep(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port));
    impl_->acceptor.open(ep.protocol(), ec);
    if (!ec) impl_->acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) impl_->acceptor.bind(ep, ec);
    if (!ec) impl_->acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) return -1;
    impl_->shared->port = impl_->acceptor.local_endpoint().port();
    impl_->accept();
    impl_->thread = std::thread([this] { impl_->ioc.run(); });
    return impl_->shared->port;
}
