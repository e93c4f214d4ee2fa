#include "host/browser/loopback_server.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include <boost/asio.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast.hpp>
#include <boost/beast/websocket.hpp>

#include "host/picture_answer.h"
#include "platform/send_file.h"
#include "util/url_query.h"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using util::constantTimeEqual;
using util::queryParam;

namespace {

constexpr auto kHeadTimeout = std::chrono::seconds(15);
constexpr size_t kHeaderLimit = 32 * 1024;
constexpr int kMaxConnections = 64;
constexpr int kMaxSockets = 16;
constexpr int kMaxPictureAnswers = 32;
constexpr int kPictureThreads = 4;

struct Shared {
    std::string token;
    int port = 0;
    LoopbackHandlers h;
    LoopbackLimits limits;
    std::atomic<int> connections{0};
    std::atomic<int> sockets{0};
    std::atomic<int> pictures{0};
    net::thread_pool* pictureWorkers = nullptr;
};

// Holds one place of a counted resource for as long as it lives.
class Slot {
public:
    Slot(std::atomic<int>& counter, int cap) : counter_(&counter) {
        if (counter_->fetch_add(1) >= cap) release();
    }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot() { release(); }
    bool held() const { return counter_ != nullptr; }

private:
    void release() {
        if (counter_) counter_->fetch_sub(1);
        counter_ = nullptr;
    }
    std::atomic<int>* counter_;
};

class WsSession : public WsPeer, public std::enable_shared_from_this<WsSession> {
public:
    WsSession(tcp::socket&& s, std::shared_ptr<Shared> sh, std::shared_ptr<Slot> slot)
        : ws_(std::move(s)), sh_(std::move(sh)), slot_(std::move(slot)) {}

    void accept(bhttp::request<bhttp::string_body> req) {
        ws_.read_message_max(kMaxCallBytes);
        ws_.auto_fragment(false);  // one frame per message: the browser reassembles fragments slowly
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        ws_.async_accept(req, [self = shared_from_this()](beast::error_code ec) {
            if (ec) return;
            if (self->sh_->h.opened) self->sh_->h.opened(self);
            self->read();
        });
    }

    void send(std::string text) override { send(std::move(text), nullptr); }

    void send(std::string head, std::shared_ptr<const std::string> body) override {
        const size_t bytes = head.size() + (body ? body->size() : 0);
        {
            std::lock_guard lk(queuedMu_);
            queued_ += bytes;
        }
        net::post(ws_.get_executor(), [self = shared_from_this(), m = Outgoing{std::move(head), std::move(body)}]() mutable {
            if (self->closing_) return self->written(m);
            self->outbox_.push_back(std::move(m));
            if (self->outbox_.size() == 1) self->write();
        });
    }

    bool waitQueuedBelow(size_t bytes, std::chrono::milliseconds timeout) override {
        std::unique_lock lk(queuedMu_);
        return queuedCv_.wait_for(lk, timeout, [&] { return queued_ <= bytes; });
    }

    void close(const std::string& reason) override {
        net::post(ws_.get_executor(), [self = shared_from_this(), reason] {
            if (self->closing_) return;
            self->closeReason_ = reason;
            self->closing_ = true;
            if (self->outbox_.empty()) self->closeNow();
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
            if (!self->closing_ && self->sh_->h.message) self->sh_->h.message(self, std::move(msg));
            self->read();
        });
    }

    void write() {
        ws_.binary(true);  // the page decodes UTF-8 itself: far cheaper than text frames for large listings
        const Outgoing& m = outbox_.front();
        std::array<net::const_buffer, 2> parts{net::buffer(m.head),
                                               m.body ? net::buffer(*m.body) : net::const_buffer()};
        ws_.async_write(parts, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec) {
                for (const auto& m : self->outbox_) self->written(m);
                self->outbox_.clear();
                return;
            }
            self->written(self->outbox_.front());
            self->outbox_.pop_front();
            if (!self->outbox_.empty()) self->write();
            else if (self->closing_) self->closeNow();
        });
    }

    // A message is off the queue: written, or dropped with its socket.
    void written(const auto& m) {
        {
            std::lock_guard lk(queuedMu_);
            queued_ -= m.head.size() + (m.body ? m.body->size() : 0);
        }
        queuedCv_.notify_all();
    }

    void closeNow() {
        websocket::close_reason why(websocket::close_code::policy_error, closeReason_);
        ws_.async_close(why, [self = shared_from_this()](beast::error_code) {});
    }

    void closedOnce() {
        if (closed_) return;
        closed_ = true;
        if (sh_->h.closed) sh_->h.closed(shared_from_this());
    }

    websocket::stream<beast::tcp_stream> ws_;
    std::shared_ptr<Shared> sh_;
    std::shared_ptr<Slot> slot_;
    beast::flat_buffer buf_;
    struct Outgoing {
        std::string head;
        std::shared_ptr<const std::string> body;
    };
    std::deque<Outgoing> outbox_;
    std::mutex queuedMu_;
    std::condition_variable queuedCv_;
    size_t queued_ = 0;  // bytes of the messages sent and not yet written or dropped
    bool closed_ = false;
    bool closing_ = false;
    std::string closeReason_;
};

std::string reasonOf(bhttp::status s) { return std::string(bhttp::obsolete_reason(s)); }

class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(tcp::socket&& s, std::shared_ptr<Shared> sh)
        : stream_(std::move(s)), sh_(std::move(sh)), slot_(std::make_shared<Slot>(sh_->connections, kMaxConnections)) {}

    void run() {
        if (!slot_->held()) return refuseBusy();
        read();
    }

private:
    void read() {
        parser_.emplace();
        parser_->header_limit(kHeaderLimit);
        parser_->body_limit(64 * 1024);
        // One limit for the whole head: a client that trickles it byte by byte is cut off too.
        stream_.expires_after(kHeadTimeout);
        bhttp::async_read(stream_, buf_, *parser_, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec) {
                // A head that is too long or does not parse gets 400; a timeout or a closed
                // connection just ends.
                bool malformed = ec.category() == bhttp::make_error_code(bhttp::error::bad_method).category() &&
                                 ec != bhttp::error::end_of_stream && ec != bhttp::error::partial_message;
                if (malformed) return self->sendFixed(bhttp::status::bad_request);
                return self->shutdown();
            }
            self->handle(self->parser_->release());
        });
    }

    // Too many connections at once: a short 503 and the connection is closed.
    void refuseBusy() { sendFixed(bhttp::status::service_unavailable); }

    void sendFixed(bhttp::status status) {
        auto text = std::make_shared<std::string>("HTTP/1.1 " + std::to_string(static_cast<int>(status)) + " " +
                                                  reasonOf(status) +
                                                  "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        stream_.expires_after(kHeadTimeout);
        net::async_write(stream_, net::buffer(*text), [self = shared_from_this(), text](beast::error_code, size_t) {
            self->shutdown();
        });
    }

    void shutdown() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.socket().close(ignored);
    }

    bool hostAllowed(const bhttp::request<bhttp::string_body>& req, std::string& host) const {
        host = std::string(req[bhttp::field::host]);
        std::string p = std::to_string(sh_->port);
        return host == "127.0.0.1:" + p || host == "localhost:" + p;
    }

    void handle(bhttp::request<bhttp::string_body> req) {
        std::string host;
        std::string target(req.target());
        std::string path = target.substr(0, target.find('?'));
        bool tokenOk = constantTimeEqual(queryParam(target, "token"), sh_->token);
        if (!hostAllowed(req, host) || !tokenOk) return respond(req, bhttp::status::forbidden, "", "");

        if (websocket::is_upgrade(req)) {
            std::string origin(req[bhttp::field::origin]);
            if (path != "/ws" || origin != "http://" + host) return respond(req, bhttp::status::forbidden, "", "");
            auto socketSlot = std::make_shared<Slot>(sh_->sockets, kMaxSockets);
            if (!socketSlot->held()) return respond(req, bhttp::status::service_unavailable, "", "");
            stream_.expires_never();
            std::make_shared<WsSession>(stream_.release_socket(), sh_, std::move(socketSlot))->accept(std::move(req));
            return;
        }
        if (req.method() != bhttp::verb::get && req.method() != bhttp::verb::head)
            return respond(req, bhttp::status::method_not_allowed, "", "");
        if (path == "/") {
            PageResponse page = sh_->h.page ? sh_->h.page() : PageResponse{};
            return respond(req, bhttp::status::ok, std::move(page.html), "text/html; charset=utf-8", page.csp);
        }
        if (path == "/file") return servePicture(req, target);
        respond(req, bhttp::status::not_found, "", "");
    }

    void servePicture(const bhttp::request<bhttp::string_body>& req, const std::string& target) {
        std::string pagePath;
        std::optional<platform::NativePath> found;
        if (util::strictQueryParam(target, "path", pagePath) && sh_->h.localFile) found = sh_->h.localFile(pagePath);
        if (!found || found->empty()) return respond(req, bhttp::status::not_found, "", "");
        platform::NativePath native = *std::move(found);
        auto slot = std::make_shared<Slot>(sh_->pictures, kMaxPictureAnswers);
        if (!slot->held()) return respond(req, bhttp::status::service_unavailable, "", "");
        // From here the worker owns the connection until it hands it back with next().
        stream_.expires_never();
        bool head = req.method() == bhttp::verb::head;
        bool keepAlive = req.keep_alive();
        unsigned version = req.version();
        net::post(*sh_->pictureWorkers, [self = shared_from_this(), native, head, keepAlive, version, slot] {
            bool reuse = self->streamPicture(native, head, keepAlive, version);
            net::post(self->stream_.get_executor(), [self, reuse] {
                if (reuse) self->read();
                else self->shutdown();
            });
        });
    }

    // Worker thread. Writes the head and the file the picture policy answers with (host/picture_answer.h).
    // True when the connection may carry another request.
    bool streamPicture(const platform::NativePath& native, bool head, bool keepAlive, unsigned version) {
        PictureAnswer answer = answerPicture(native);
        bhttp::status status = answer.found ? bhttp::status::ok : bhttp::status::not_found;
        if (!answer.found) keepAlive = false;
        bhttp::response_header<> res;
        res.version(version);
        res.result(status);
        commonHeaders(res);
        for (const auto& [name, value] : answer.headers) res.set(name, value);
        // Other sites the user visits can reach this loopback origin too: none may embed its pictures.
        if (answer.found) res.set("Cross-Origin-Resource-Policy", "same-origin");
        res.set(bhttp::field::content_length, std::to_string(answer.size));
        if (!keepAlive) res.set(bhttp::field::connection, "close");
        else if (version == 10)
            res.set(bhttp::field::connection, "keep-alive");
        std::string text = std::string(res.version() == 10 ? "HTTP/1.0 " : "HTTP/1.1 ") +
                           std::to_string(static_cast<int>(status)) + " " + reasonOf(status) + "\r\n";
        for (const auto& field : res) text += std::string(field.name_string()) + ": " + std::string(field.value()) + "\r\n";
        text += "\r\n";
        // Non-blocking, so that a reader that stopped taking bytes is given up on after the send
        // limit instead of holding this worker for ever.
        beast::error_code ec;
        stream_.socket().non_blocking(true, ec);
        static const platform::FileHandle kNoBody;
        bool ok = !ec && platform::sendHeadAndFile(static_cast<intptr_t>(stream_.socket().native_handle()), text,
                                                   head ? kNoBody : answer.file, 0, answer.size,
                                                   sh_->limits.pictureStall.value_or(answer.sendLimit));
        return ok && keepAlive;
    }

    template <class Header>
    static void commonHeaders(Header& res) {
        res.set(bhttp::field::server, "oskeli");
        res.set(bhttp::field::cache_control, "no-store");
        res.set("X-Content-Type-Options", "nosniff");
        res.set("Referrer-Policy", "no-referrer");
    }

    void respond(const bhttp::request<bhttp::string_body>& req, bhttp::status status, std::string body,
                 const std::string& type, const std::string& csp = "") {
        auto res = std::make_shared<bhttp::response<bhttp::string_body>>(status, req.version());
        commonHeaders(*res);
        if (!type.empty()) res->set(bhttp::field::content_type, type);
        if (!csp.empty()) res->set("Content-Security-Policy", csp);
        bool head = req.method() == bhttp::verb::head;
        res->body() = head ? "" : std::move(body);
        res->prepare_payload();
        res->keep_alive(req.keep_alive() && status == bhttp::status::ok);
        stream_.expires_after(kHeadTimeout);
        bhttp::async_write(stream_, *res, [self = shared_from_this(), res](beast::error_code ec, size_t) {
            self->afterAnswer(ec, res->keep_alive());
        });
    }

    void afterAnswer(beast::error_code ec, bool keepAlive) {
        if (ec || !keepAlive) return shutdown();
        read();
    }

    beast::tcp_stream stream_;
    std::shared_ptr<Shared> sh_;
    std::shared_ptr<Slot> slot_;
    beast::flat_buffer buf_;
    std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
};

}  // namespace

struct LoopbackServer::Impl {
    net::io_context ioc{1};
    tcp::acceptor acceptor{ioc};
    net::thread_pool pictureWorkers{kPictureThreads};
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::thread thread;

    void accept() {
        acceptor.async_accept(net::make_strand(ioc), [this](beast::error_code ec, tcp::socket s) {
            // Without Nagle's algorithm: an answer written right behind a signal would otherwise
            // wait for the page's delayed acknowledgement of the signal (some 40 ms).
            beast::error_code ignored;
            if (!ec) s.set_option(tcp::no_delay(true), ignored);
            if (!ec) std::make_shared<HttpSession>(std::move(s), shared)->run();
            if (acceptor.is_open()) accept();
        });
    }
};

LoopbackServer::LoopbackServer(std::string token, LoopbackHandlers handlers, LoopbackLimits limits)
    : impl_(std::make_unique<Impl>()) {
    impl_->shared->token = std::move(token);
    impl_->shared->h = std::move(handlers);
    impl_->shared->limits = limits;
    impl_->shared->pictureWorkers = &impl_->pictureWorkers;
}

LoopbackServer::~LoopbackServer() {
    impl_->ioc.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
    impl_->pictureWorkers.join();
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
