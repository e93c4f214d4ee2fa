#include "media/media_server.h"

#include <array>
#include <atomic>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>
#include <utility>  // before Asio, which needs std::exchange
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "media/byte_range.h"
#include "media/file_answer_head.h"
#include "media/media_type.h"
#include "platform/paths.h"
#include "platform/send_file.h"
#include "util/url_query.h"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = net::ip::tcp;

namespace media {

// Two event loops, each on a thread of its own: a file that is slow to read holds up one of them,
// not all. One loop accepts for both. A new connection stays on the accepting loop while that
// loop is sending no more files than the other (every connection, when they come one at a time):
// it is answered on the thread that accepted it, without waking another. Otherwise it is accepted
// into the other loop and served on that loop's thread from the start. Connections that wait for
// a request cost a loop nothing and are not counted: counted, a head that came a moment after its
// connection sent the next connection through the other thread.
// The listening socket is watched by one loop only: watched by two, every connection would wake
// both threads, the one that loses the race for nothing.
constexpr int kThreads = 2;

struct Loop {
    net::io_context ioc{1};
    std::atomic<int> sending{0};  // connections of this loop with a file open
    // Runs until the server stops, also while it has no connection.
    net::executor_work_guard<net::io_context::executor_type> keep{ioc.get_executor()};
};

struct MediaServerState {
    std::string token;
    int port = 0;
    ServerLimits limits;
    std::atomic<int> connections{0};  // being served, against limits.maxConnections
    std::atomic<int> refusals{0};     // being answered 503
    // Their connections go with them. The last loop accepts for both: an accept under way holds a
    // socket of the loop it is for, so the accepting loop must go first, and an array's elements
    // are destroyed from the last.
    std::array<Loop, kThreads> loops;
    Loop& accepting() { return loops.back(); }
    tcp::acceptor acceptor{accepting().ioc};
    net::steady_timer acceptPause{accepting().ioc};
    std::vector<std::thread> threads;
};

namespace {

using Request = bhttp::request<bhttp::string_body>;

// A request body is read and dropped; nothing the server answers needs one.
constexpr uint64_t kBodyLimit = 1 << 20;
// A connection sends at most this much before the others on its thread get their turn.
constexpr int64_t kTurnBytes = 8 << 20;
// A refused connection is given this long to take its 503 and close.
constexpr std::chrono::milliseconds kRefusalLinger{1000};

template <class Fields>
void setSafetyHeaders(Fields& f) {
    for (auto [name, value] : kSafetyFields)
        f.set(beast::string_view(name.data(), name.size()), beast::string_view(value.data(), value.size()));
}

bool hostAllowed(const MediaServerState& st, const Request& req) {
    beast::string_view host = req[bhttp::field::host];
    std::string port = ":" + std::to_string(st.port);
    return host == "127.0.0.1" + port || host == "localhost" + port;
}

// One connection, driven by completion handlers on its loop's thread: the request head is read
// with a deadline, the token and Host are checked before anything else happens, and the answer
// goes out in steps as the socket takes it. Each step is tried at once; only a step that would
// block waits in the loop, and only a wait sets the timer.
struct Session : std::enable_shared_from_this<Session> {
    enum Kind { Served, Refused };
    using Clock = std::chrono::steady_clock;

    MediaServerState& st;
    Loop& loop;
    Kind kind;
    tcp::socket sock;
    net::steady_timer timer;
    Clock::time_point deadline = Clock::time_point::max();  // of the phase under way
    bool timing = false;                                     // the timer is set
    beast::flat_buffer buf;
    std::optional<bhttp::request_parser<bhttp::string_body>> parser;
    std::string out;  // the answer's head, or a whole text answer
    bool keepAlive = false;
    bool noDelay = false;  // Nagle's algorithm is off
    platform::FileHandle file;
    int64_t offset = 0, left = 0;  // the part of the file still to send
    char drain[1024];

    Session(MediaServerState& s, Loop& l, Kind k, tcp::socket so)
        : st(s), loop(l), kind(k), sock(std::move(so)), timer(sock.get_executor()) {}
    ~Session() {
        doneSending();
        (kind == Served ? st.connections : st.refusals).fetch_sub(1);
    }

    // Lets go of the file being sent (closing it) and counts it no longer.
    void doneSending() {
        if (!file) return;
        file.reset();
        loop.sending.fetch_sub(1);
    }

    // The phase that begins now must end within `limit`. Only noted: the timer is set by watch(),
    // when the phase waits.
    void limit(std::chrono::milliseconds limit) { deadline = Clock::now() + limit; }

    // Closes the connection if it is still waiting when the phase's deadline passes. A timer set
    // earlier than the deadline is left alone: it fires, finds time left and is set again.
    void watch() {
        if (timing && timer.expiry() <= deadline) return;
        timing = true;
        timer.expires_at(deadline);
        timer.async_wait([weak = weak_from_this()](beast::error_code ec) {
            auto self = weak.lock();
            if (ec == net::error::operation_aborted || !self) return;  // set again, or the end
            self->timing = false;
            if (self->deadline == Clock::time_point::max() || !self->sock.is_open()) return;
            if (Clock::now() < self->deadline) return self->watch();
            self->drop();
        });
    }

    void drop() {
        beast::error_code ec;
        if (timing) timer.cancel();
        sock.shutdown(tcp::socket::shutdown_both, ec);
        sock.close(ec);
    }

    // The answer is complete and nothing more is read: closing sends it off with the FIN.
    void finish() {
        beast::error_code ec;
        if (timing) timer.cancel();
        sock.close(ec);
    }

    void start() {
        beast::error_code ec;
        sock.non_blocking(true, ec);
        readRequest();
    }

    // The socket does not block: a step tried at once either completes or says it would block.
    static bool wouldBlock(const beast::error_code& ec) {
        return ec == net::error::would_block || ec == net::error::try_again;
    }

    void readRequest() {
        parser.emplace();
        parser->body_limit(kBodyLimit);
        limit(st.limits.headTime);
        // The head has usually arrived with the connection: read at once, without a trip through
        // the loop.
        beast::error_code ec;
        bhttp::read_header(sock, buf, *parser, ec);
        if (!wouldBlock(ec)) return onHead(ec);
        watch();
        bhttp::async_read_header(sock, buf, *parser,
                                 [self = shared_from_this()](beast::error_code ec, size_t) { self->onHead(ec); });
    }

    // Between requests on a kept-alive connection: the next one may take its time to begin.
    void awaitNext() {
        if (buf.size() > 0) {
            // Already sent along: read through the loop, so that requests sent together do not
            // nest one answer inside the other.
            net::post(sock.get_executor(), [self = shared_from_this()] { self->readRequest(); });
            return;
        }
        limit(st.limits.idleTime);
        watch();
        sock.async_wait(tcp::socket::wait_read, [self = shared_from_this()](beast::error_code ec) {
            if (ec) return self->drop();
            self->readRequest();
        });
    }

    void onHead(beast::error_code ec) {
        if (ec) return readFailed(ec);
        const Request& req = parser->get();
        if (!hostAllowed(st, req) || !util::constantTimeEqual(util::queryParam(std::string(req.target()), "token"), st.token))
            return sendText(bhttp::status::forbidden, "forbidden\n", false);
        if (parser->is_done()) return answer();
        watch();  // the body is still within the head's time
        bhttp::async_read(sock, buf, *parser, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec) return self->readFailed(ec);
            self->answer();
        });
    }

    void readFailed(beast::error_code ec) {
        bool malformed = ec.category() == bhttp::make_error_code(bhttp::error::bad_target).category() &&
                         ec != bhttp::error::end_of_stream && ec != bhttp::error::partial_message;
        if (malformed && sock.is_open()) return sendText(bhttp::status::bad_request, "bad request\n", false);
        drop();
    }

    void answer() {
        const Request& req = parser->get();
        keepAlive = req.keep_alive();
        std::string target(req.target());
        if (target.substr(0, target.find('?')) != "/file")
            return sendText(bhttp::status::not_found, "404 page not found\n", keepAlive);
        switch (req.method()) {
            case bhttp::verb::options: return sendText(bhttp::status::ok, "", keepAlive);
            case bhttp::verb::get:
            case bhttp::verb::head: return serveFile(target);
            default: return sendText(bhttp::status::method_not_allowed, "method not allowed\n", keepAlive);
        }
    }

    bool isHead() const { return parser && parser->is_header_done() && parser->get().method() == bhttp::verb::head; }
    unsigned version() const { return parser && parser->is_header_done() ? parser->get().version() : 11; }

    void sendText(bhttp::status status, std::string_view text, bool keep, std::string_view contentRange = {}) {
        bhttp::response<bhttp::string_body> res{status, version()};
        setSafetyHeaders(res);
        if (!text.empty()) res.set(bhttp::field::content_type, "text/plain; charset=utf-8");
        if (!contentRange.empty()) res.set(bhttp::field::content_range, std::string(contentRange));
        if (status == bhttp::status::method_not_allowed) res.set(bhttp::field::allow, "GET, HEAD, OPTIONS");
        res.body() = std::string(text);
        res.prepare_payload();
        if (isHead()) res.body().clear();  // same headers, no body
        res.keep_alive(keep);
        keepAlive = res.keep_alive();
        std::ostringstream os;
        os << res;
        out = os.str();
        left = 0;
        writeOut();
    }

    void serveFile(const std::string& target) {
        std::string path = util::queryParam(target, "path");
        if (path.empty()) return sendText(bhttp::status::not_found, "missing path\n", keepAlive);

        // A full path only: a relative one would name files below wherever this process runs.
        auto native = platform::toNativePath(path);
        if (!native || !platform::isAbsoluteNative(native->text()))
            return sendText(bhttp::status::not_found, "not found\n", keepAlive);
        auto opened = platform::openRegularForRead(*native);
        if (!opened) {
            // Not there, or not a regular file (a folder, a pipe, a device): nothing to serve.
            bool missing = opened.error() == std::errc::no_such_file_or_directory ||
                           opened.error() == std::errc::not_a_directory ||
                           opened.error() == std::errc::is_a_directory ||
                           opened.error() == std::errc::invalid_argument;
            return sendText(bhttp::status::not_found, missing ? "not found\n" : "open failed\n", keepAlive);
        }
        file = std::move(opened->handle);
        loop.sending.fetch_add(1);
        int64_t size = opened->size;

        beast::string_view rangeHeader = parser->get()[bhttp::field::range];
        ByteRange range = parseRange(std::string_view(rangeHeader.data(), rangeHeader.size()), size);
        if (range.kind == ByteRange::Unsatisfiable) {
            doneSending();
            return sendText(bhttp::status::range_not_satisfiable, "invalid range\n", keepAlive,
                            "bytes */" + std::to_string(size));
        }
        bool partial = range.kind == ByteRange::Partial;
        int64_t length = partial ? range.end - range.start + 1 : size;

        std::string type = mediaTypeFor(path);
        out = fileAnswerHead({version(), keepAlive, type, partial, range.start, range.end, size, length});
        offset = partial ? range.start : 0;
        left = isHead() ? 0 : length;
        writeOut();
    }

    void writeOut() {
        limit(st.limits.sendStall);
        // A head or a short text usually fits the socket at once.
        beast::error_code ec;
        size_t n = net::write(sock, net::buffer(out), ec);
        if (!ec) return sendBody();
        if (!wouldBlock(ec)) return drop();
        out.erase(0, n);
        watch();
        net::async_write(sock, net::buffer(out), [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec) return self->drop();
            self->sendBody();
        });
    }

    void sendBody() {
        if (!sock.is_open()) return;
        if (!noDelay) {
            // The body and later answers go out at once instead of waiting for a delayed ACK. Set
            // once the first head is out: nothing is in flight before it, so it was not held back.
            beast::error_code ec;
            sock.set_option(tcp::no_delay(true), ec);
            noDelay = true;
        }
        limit(st.limits.sendStall);  // every step that moves the answer on starts the time again
        if (left > 0) {
            platform::SendStep step =
                platform::sendFileSome(static_cast<intptr_t>(sock.native_handle()), file, offset, left, kTurnBytes);
            offset += step.sent;
            left -= step.sent;
            if (step.failed) return drop();  // the peer went away, or the file shrank under us
            if (step.blocked) {
                watch();
                sock.async_wait(tcp::socket::wait_write, [self = shared_from_this()](beast::error_code ec) {
                    if (ec) return self->drop();
                    self->sendBody();
                });
                return;
            }
            if (left > 0) {
                net::post(sock.get_executor(), [self = shared_from_this()] { self->sendBody(); });
                return;
            }
        }
        doneSending();
        if (keepAlive) return awaitNext();
        finish();
    }

    // Past the cap: "busy", then a moment for the client to read it before the socket closes
    // (closing on unread request bytes would reset the connection and lose the answer).
    void refuse() {
        bhttp::response<bhttp::string_body> res{bhttp::status::service_unavailable, 11};
        setSafetyHeaders(res);
        res.set(bhttp::field::content_type, "text/plain; charset=utf-8");
        res.set(bhttp::field::retry_after, "1");
        res.body() = "busy\n";
        res.prepare_payload();
        res.keep_alive(false);
        std::ostringstream os;
        os << res;
        out = os.str();
        limit(kRefusalLinger);
        watch();
        net::async_write(sock, net::buffer(out), [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec) return self->drop();
            self->sock.shutdown(tcp::socket::shutdown_send, ec);
            self->drainUntilClosed();
        });
    }

    void drainUntilClosed() {
        sock.async_read_some(net::buffer(drain), [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec) return self->drop();
            self->drainUntilClosed();
        });
    }
};

void admit(MediaServerState& st, Loop& loop, tcp::socket s) {
    beast::error_code ec;
    int max = st.limits.maxConnections;
    if (st.connections.fetch_add(1) < max) {
        std::make_shared<Session>(st, loop, Session::Served, std::move(s))->start();
        return;
    }
    st.connections.fetch_sub(1);
    if (st.refusals.fetch_add(1) < max) {
        std::make_shared<Session>(st, loop, Session::Refused, std::move(s))->refuse();
        return;
    }
    st.refusals.fetch_sub(1);
    s.close(ec);  // flooded: not even a 503
}

// The loop that takes the next connection: the one sending the fewest files, the accepting loop
// when tied.
Loop& nextTaker(MediaServerState& st) {
    Loop* taker = &st.accepting();
    for (auto& other : st.loops)
        if (other.sending.load() < taker->sending.load()) taker = &other;
    return *taker;
}

void acceptNext(MediaServerState* st) {
    Loop& taker = nextTaker(*st);
    st->acceptor.async_accept(taker.ioc, [st, &taker](beast::error_code ec, tcp::socket s) {
        if (!st->acceptor.is_open()) return;
        if (!ec && &taker == &st->accepting()) {
            admit(*st, taker, std::move(s));
        } else if (!ec) {
            net::post(taker.ioc, [st, &taker, s = std::move(s)]() mutable { admit(*st, taker, std::move(s)); });
        } else if (ec != net::error::operation_aborted) {
            // e.g. out of descriptors: try again shortly instead of spinning
            st->acceptPause.expires_after(std::chrono::milliseconds(10));
            st->acceptPause.async_wait([st](beast::error_code) { acceptNext(st); });
            return;
        }
        acceptNext(st);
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

MediaServer startMediaServer(std::string token, PortRange ports, ServerLimits limits) {
    auto st = std::make_shared<MediaServerState>();
    st->token = std::move(token);
    st->limits = limits;
    for (int p = ports.first; p <= ports.last && st->port == 0; ++p)
        if (p > 0 && p < 65536 && listenOn(*st, p)) st->port = p;
    if (st->port == 0) return {};
    acceptNext(st.get());
    for (auto& loop : st->loops) st->threads.emplace_back([&loop] { loop.ioc.run(); });
    return {st->port, st};
}

int connectionCount(const MediaServer& server) { return server.state ? server.state->connections.load() : 0; }

void stopMediaServer(MediaServer& server) {
    auto st = std::move(server.state);
    server.port = 0;
    if (!st) return;
    for (auto& loop : st->loops) loop.ioc.stop();
    for (auto& t : st->threads) t.join();
    st->threads.clear();
    beast::error_code ignored;
    st->acceptor.close(ignored);
    // The last reference goes here: the loops take every open connection with them.
}

}  // namespace media
