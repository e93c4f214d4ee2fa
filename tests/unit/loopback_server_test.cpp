// The browser-mode loopback server against real sockets: picture answers and their headers,
// refused pictures, pictures that never hold up the page's socket, and the connection limits.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/beast/websocket.hpp>
#include <filesystem>
#include <memory>
#include <thread>

#include "host/browser/loopback_server.h"
#include "support/raw_http.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
namespace websocket = boost::beast::websocket;

namespace {

const std::string kToken = "0123456789abcdef0123456789abcdef";

struct Server {
    std::unique_ptr<LoopbackServer> server;
    int port = 0;
    explicit Server(LoopbackLimits limits = {}) {
        LoopbackHandlers h;
        h.page = [] { return PageResponse{"<html><head></head></html>", "default-src 'none'"}; };
        h.localFile = [](const std::string& p) -> std::optional<platform::NativePath> {
            if (p.empty() || p[0] != '/') return std::nullopt;
            return platform::NativePath::fromSystem(p);
        };
        // Answers every message at once, as the host answers get_version.
        h.message = [](std::shared_ptr<WsPeer> peer, std::string msg) { peer->send("r" + msg); };
        server = std::make_unique<LoopbackServer>(kToken, std::move(h), limits);
        port = server->start(0);
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(port); }
    std::string get(const std::string& target, const std::string& method = "GET") const {
        return method + " " + target + " HTTP/1.1\r\nHost: " + host() + "\r\n\r\n";
    }
    std::string picture(const std::string& encodedPath) const { return "/file?token=" + kToken + "&path=" + encodedPath; }
};

// A page socket: connects with the page's own origin.
struct Socket {
    boost::asio::io_context ioc;
    websocket::stream<boost::asio::ip::tcp::socket> ws{ioc};
    boost::beast::error_code ec;
    explicit Socket(const Server& s) {
        ws.next_layer().connect({boost::asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(s.port)});
        ws.set_option(websocket::stream_base::decorator(
            [origin = "http://" + s.host()](websocket::request_type& req) { req.set("Origin", origin); }));
        ws.handshake(s.host(), "/ws?token=" + kToken, ec);
    }
    std::string roundTrip(const std::string& text) {
        ws.write(boost::asio::buffer(text));
        boost::beast::flat_buffer buf;
        ws.read(buf);
        return boost::beast::buffers_to_string(buf.data());
    }
};

std::string encode(const std::string& path) {
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_') out += static_cast<char>(c);
        else {
            char b[4];
            std::snprintf(b, sizeof b, "%%%02X", c);
            out += b;
        }
    }
    return out;
}

}  // namespace

TEST(LoopbackPictures, EveryPictureCarriesNosniffASandboxAndTheTypeOfItsExtension) {
    Server s;
    TempDir d;
    const std::string page = "<html><script>fetch('/ws')</script></html>";
    struct Case {
        std::string name, type;
    };
    const Case cases[] = {
        {"page.png", "image/png"},   {"shot.PNG", "image/png"},     {"vector.svg", "image/svg+xml"},
        {"photo.jpeg", "image/jpeg"}, {"anim.gif", "image/gif"},     {"plain.html", "application/octet-stream"},
        {"noext", "application/octet-stream"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        d.write(c.name, page);
        for (const char* method : {"GET", "HEAD"}) {
            bool head = std::string(method) == "HEAD";
            RawReply r = rawRequest(s.port, s.get(s.picture(encode(d.native(c.name))), method), head);
            EXPECT_EQ(r.status, 200);
            EXPECT_EQ(r.header("content-type"), c.type);
            EXPECT_EQ(r.header("x-content-type-options"), "nosniff");
            EXPECT_EQ(r.header("content-security-policy"), "sandbox; default-src 'none'");
            EXPECT_EQ(r.header("content-length"), std::to_string(page.size()));
            EXPECT_EQ(r.body, head ? "" : page);
        }
    }
    // Two pictures on one connection: the worker hands the connection back.
    RawConnection c(s.port);
    c.send(s.get(s.picture(encode(d.native("page.png")))) + s.get(s.picture(encode(d.native("vector.svg")))));
    EXPECT_EQ(c.read().body, page);
    EXPECT_EQ(c.read().body, page);
    // The page document carries its own policy.
    RawReply doc = rawRequest(s.port, s.get("/?token=" + kToken));
    EXPECT_EQ(doc.header("content-security-policy"), "default-src 'none'");
    EXPECT_EQ(doc.header("x-content-type-options"), "nosniff");
}

TEST(LoopbackPictures, RefusesWhatIsNoRegularFileOrCannotBeDecodedAndKeepsAnswering) {
    Server s;
    TempDir d;
    d.write("ok.png", "png");
    ASSERT_EQ(::mkfifo(d.native("pipe.png").c_str(), 0600), 0);
    fs::create_directories(d.path / "folder.png");
    {
        std::ofstream big(d.native("huge.png"), std::ios::binary);
    }
    fs::resize_file(d.path / "huge.png", 1ull << 30);  // sparse: 1 GiB, more than a picture may be
    const std::string ok = encode(d.native("ok.png"));
    const std::pair<const char*, std::string> refused[] = {
        {"pipe", encode(d.native("pipe.png"))},
        {"folder", encode(d.native("folder.png"))},
        {"missing", encode(d.native("missing.png"))},
        {"over the size limit", encode(d.native("huge.png"))},
        {"escaped NUL", encode(d.native("ok.png")) + "%00.png"},
        {"NUL before the name", encode(d.native("")) + "%2F%00ok.png"},
        {"malformed escape", ok + "%zz"},
        {"cut escape", ok + "%4"},
        {"not UTF-8", encode(d.native("")) + "%2F%FF.png"},
        {"surrogate as UTF-8", encode(d.native("")) + "%2F%ED%A0%80.png"},
        {"relative", "ok.png"},
        {"empty", ""},
    };
    Socket page(s);
    ASSERT_FALSE(page.ec) << page.ec.message();
    for (const auto& [what, path] : refused) {
        RawReply r = rawRequest(s.port, s.get(s.picture(path)));
        EXPECT_EQ(r.status, 404) << what;
        EXPECT_EQ(r.body, "") << what;
        EXPECT_EQ(page.roundTrip(what), std::string("r") + what) << "the socket still answers after: " << what;
    }
    EXPECT_EQ(rawRequest(s.port, s.get(s.picture(ok))).body, "png");
}

TEST(LoopbackPictures, APictureInTransitNeverHoldsUpThePageSocket) {
    Server s;
    TempDir d;
    {
        std::ofstream f(d.native("large.png"), std::ios::binary);
    }
    const uint64_t size = 200ull << 20;
    fs::resize_file(d.path / "large.png", size);
    Socket page(s);
    ASSERT_FALSE(page.ec);
    // Three clients ask for the picture and do not read yet: their answers stall in the socket
    // buffers, on the workers.
    std::vector<std::unique_ptr<RawConnection>> readers;
    for (int i = 0; i < 3; ++i) {
        readers.push_back(std::make_unique<RawConnection>(s.port));
        readers.back()->send(s.get(s.picture(encode(d.native("large.png")))));
    }
    for (int i = 0; i < 20; ++i) EXPECT_EQ(page.roundTrip("get_version " + std::to_string(i)), "rget_version " + std::to_string(i));
    for (auto& r : readers) {
        RawReply reply = r->read();
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body.size(), size);
    }
}

TEST(LoopbackLimits, ClientsThatNeverReadAPictureDoNotKeepTheWorkers) {
    Server s(LoopbackLimits{std::chrono::milliseconds(300)});
    TempDir d;
    {
        std::ofstream f(d.native("large.png"), std::ios::binary);
    }
    fs::resize_file(d.path / "large.png", 64ull << 20);
    d.write("small.png", "png");
    // More clients than workers ask for the large picture and never read a byte of it.
    std::vector<std::unique_ptr<RawConnection>> stalled;
    for (int i = 0; i < 6; ++i) {
        stalled.push_back(std::make_unique<RawConnection>(s.port));
        stalled.back()->send(s.get(s.picture(encode(d.native("large.png")))));
    }
    // Each is dropped after the stall limit, so a later picture is answered in full.
    RawReply small = rawRequest(s.port, s.get(s.picture(encode(d.native("small.png")))));
    EXPECT_EQ(small.status, 200);
    EXPECT_EQ(small.body, "png");
    // A stalled client that reads at last finds its answer cut short: the connection was closed.
    RawReply cut = stalled.front()->read();
    EXPECT_EQ(cut.status, 0);
}

TEST(LoopbackLimits, OversizedHeadsAreRefusedAndConnectionsAreCapped) {
    Server s;
    EXPECT_EQ(rawRequest(s.port, s.get("/?token=" + kToken + "&pad=" + std::string(40000, 'x'))).status, 400);
    EXPECT_EQ(rawRequest(s.port, "GET /?token=" + kToken + " HTTP/1.1\r\nHost: " + s.host() + "\r\nX-Pad: " +
                                     std::string(40000, 'y') + "\r\n\r\n")
                  .status,
              400);
    EXPECT_EQ(rawRequest(s.port, "BREW /?token=" + kToken + " HTTP/1.1\r\nHost: " + s.host() + "\r\n\r\n").status, 405);

    // 64 connections that never send a request fill every place; the next one is told 503.
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 64; ++i) idle.push_back(std::make_unique<RawConnection>(s.port));
    EXPECT_EQ(rawRequest(s.port, s.get("/?token=" + kToken)).status, 503);
    idle.clear();
    // The places come back once the server has seen the idle connections close.
    int status = 0;
    for (int attempt = 0; attempt < 500 && status != 200; ++attempt) {
        status = rawRequest(s.port, s.get("/?token=" + kToken)).status;
        if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(status, 200);

    // At most 16 page sockets at once.
    std::vector<std::unique_ptr<Socket>> sockets;
    for (int i = 0; i < 16; ++i) {
        sockets.push_back(std::make_unique<Socket>(s));
        EXPECT_FALSE(sockets.back()->ec) << i;
    }
    Socket extra(s);
    EXPECT_TRUE(extra.ec);
}

TEST(LoopbackLimits, AHeadThatNeverCompletesIsCutOff) {
    Server s;
    RawConnection slow(s.port);
    slow.send("GET /?token=" + kToken + " HTTP/1.1\r\nHost: ");  // and nothing more
    // The server closes the connection (after its 15 s head time) instead of waiting for ever.
    EXPECT_EQ(slow.read().status, 0);
}
