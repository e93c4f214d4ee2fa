// The loopback media server, against a real listener on a loopback port.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "support/percent_encode.h"

#include "host/ops_media.h"
#include "media/media_server.h"
#include "platform/paths.h"
#include "support/call_method.h"
#include "support/raw_http.h"
#include "support/temp_dir.h"
#include "util/url_query.h"

namespace {

const std::string kToken = "0123456789abcdef0123456789abcdef";

std::string pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return s;
}

std::string encode(const std::string& s) { return percentEncode(s); }

class MediaServerTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string content = pattern(1000);
    media::ServerLimits limits;
    media::MediaServer server;

    void SetUp() override {
        dir.write("CLIP.MP4", content);
        dir.write("empty.mp3", "");
        dir.write("noext", "x");
        dir.write("my clip ü.webm", "webm");
        std::filesystem::create_directory(dir.path / "folder.mp4");
        server = media::startMediaServer(kToken, {}, limits);
        ASSERT_NE(server.port, 0);
    }
    void TearDown() override { media::stopMediaServer(server); }

    std::string fileTarget(const std::string& path, const std::string& token = kToken) const {
        return "/file?path=" + encode(path) + "&token=" + token;
    }
    std::string request(const std::string& method, const std::string& target, const std::string& extra = "") const {
        return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port) + "\r\n" +
               extra + "\r\n";
    }
    RawReply get(const std::string& rel, const std::string& extra = "") const {
        return rawRequest(server.port, request("GET", fileTarget(platform::toWindows(dir.native(rel))), extra));
    }
};

TEST_F(MediaServerTest, SendsTheWholeFileWithItsType) {
    RawReply r = get("CLIP.MP4");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, content);
    EXPECT_EQ(r.header("content-type"), "video/mp4");
    EXPECT_EQ(r.header("accept-ranges"), "bytes");
    EXPECT_EQ(r.header("content-length"), "1000");
    EXPECT_FALSE(r.has("content-range"));
    EXPECT_FALSE(r.has("access-control-allow-origin"));
    EXPECT_EQ(r.header("x-content-type-options"), "nosniff");
    EXPECT_EQ(r.header("content-security-policy"), "sandbox; default-src 'none'");

    EXPECT_EQ(get("noext").header("content-type"), "application/octet-stream");
    RawReply empty = get("empty.mp3");
    EXPECT_EQ(empty.status, 200);
    EXPECT_EQ(empty.header("content-type"), "audio/mpeg");
    EXPECT_EQ(empty.header("content-length"), "0");
}

TEST_F(MediaServerTest, FullPathsInEveryAcceptedForm) {
    std::string native = dir.native("my clip ü.webm");
    for (const std::string& path : {platform::toWindows(native), native}) {
        RawReply r = rawRequest(server.port, request("GET", fileTarget(path)));
        EXPECT_EQ(r.status, 200) << path;
        EXPECT_EQ(r.body, "webm") << path;
        EXPECT_EQ(r.header("content-type"), "video/webm") << path;
    }
}

TEST_F(MediaServerTest, AnswersByteRanges) {
    struct Case {
        std::string range;
        int status;
        std::string contentRange;
        int64_t first, last;  // expected body: content[first..last]
    };
    const Case cases[] = {
        {"bytes=0-99", 206, "bytes 0-99/1000", 0, 99},
        {"bytes=0-", 206, "bytes 0-999/1000", 0, 999},
        {"bytes=500-2000", 206, "bytes 500-999/1000", 500, 999},
        {"bytes=-100", 206, "bytes 900-999/1000", 900, 999},
        {"bytes=-5000", 206, "bytes 0-999/1000", 0, 999},
        {"bytes=999-999", 206, "bytes 999-999/1000", 999, 999},
        {"bytes=0-1,5-9", 206, "bytes 0-1/1000", 0, 1},
        {"bytes=0-99999999999999999999999", 206, "bytes 0-999/1000", 0, 999},
        {"bytes=1000-", 416, "bytes */1000", 0, -1},
        {"bytes=99999999999999999999999-", 416, "bytes */1000", 0, -1},
        {"bytes=5-2", 416, "bytes */1000", 0, -1},
        {"bytes=-0", 416, "bytes */1000", 0, -1},
        {"bytes=abc-def", 200, "", 0, 999},
        {"lines=0-5", 200, "", 0, 999},
    };
    for (const auto& c : cases) {
        RawReply r = get("CLIP.MP4", "Range: " + c.range + "\r\n");
        EXPECT_EQ(r.status, c.status) << c.range;
        EXPECT_EQ(r.header("content-range"), c.contentRange) << c.range;
        if (c.status == 416) {
            EXPECT_EQ(r.body, "invalid range\n") << c.range;
        } else {
            std::string want = content.substr(c.first, c.last - c.first + 1);
            EXPECT_EQ(r.body, want) << c.range;
            EXPECT_EQ(r.header("content-length"), std::to_string(want.size())) << c.range;
            EXPECT_EQ(r.header("content-type"), "video/mp4") << c.range;
        }
    }
    for (const char* range : {"bytes=0-", "bytes=0-0", "bytes=-1"})
        EXPECT_EQ(get("empty.mp3", std::string("Range: ") + range + "\r\n").status, 416) << range;
}

TEST_F(MediaServerTest, HeadAndRangesKeepTheConnection) {
    RawConnection c(server.port);
    std::string target = fileTarget(platform::toWindows(dir.native("CLIP.MP4")));
    c.send(request("HEAD", target, "Range: bytes=10-19\r\n"));
    RawReply head = c.read(true);
    EXPECT_EQ(head.status, 206);
    EXPECT_EQ(head.header("content-length"), "10");
    EXPECT_EQ(head.header("content-range"), "bytes 10-19/1000");
    EXPECT_EQ(head.body, "");
    c.send(request("HEAD", target));
    EXPECT_EQ(c.read(true).header("content-length"), "1000");
    // Had a HEAD answer carried body bytes, this reply would not parse.
    c.send(request("GET", target, "Range: bytes=20-29\r\n"));
    RawReply next = c.read();
    EXPECT_EQ(next.status, 206);
    EXPECT_EQ(next.body, content.substr(20, 10));
}

TEST_F(MediaServerTest, OptionsAnswersEmptyWhetherOrNotTheFileExists) {
    for (const char* rel : {"CLIP.MP4", "missing.mp4"}) {
        RawReply r = rawRequest(server.port, request("OPTIONS", fileTarget(platform::toWindows(dir.native(rel)))));
        EXPECT_EQ(r.status, 200) << rel;
        EXPECT_EQ(r.body, "") << rel;
        EXPECT_FALSE(r.has("access-control-allow-origin"));
    }
}

TEST_F(MediaServerTest, RefusesWithoutTheTokenOrTheLoopbackHost) {
    std::string path = platform::toWindows(dir.native("CLIP.MP4"));
    std::string port = std::to_string(server.port);
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"no token", "GET /file?path=" + encode(path) + " HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n\r\n"},
        {"wrong token", request("GET", fileTarget(path, "0123456789abcdef0123456789abcdee"))},
        {"token prefix", request("GET", fileTarget(path, kToken.substr(0, 31)))},
        {"foreign host", "GET " + fileTarget(path) + " HTTP/1.1\r\nHost: example.com:" + port + "\r\n\r\n"},
        {"other port", "GET " + fileTarget(path) + " HTTP/1.1\r\nHost: 127.0.0.1:1\r\n\r\n"},
        {"no host", "GET " + fileTarget(path) + " HTTP/1.0\r\n\r\n"},
        {"options", "OPTIONS " + fileTarget(path, "x") + " HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n\r\n"},
    };
    for (const auto& c : cases) {
        RawReply r = rawRequest(server.port, c.text);
        EXPECT_EQ(r.status, 403) << c.what;
        EXPECT_EQ(r.body, "forbidden\n") << c.what;
    }
    RawReply local = rawRequest(server.port, "GET " + fileTarget(path) + " HTTP/1.1\r\nHost: localhost:" + port + "\r\n\r\n");
    EXPECT_EQ(local.status, 200);
}

TEST_F(MediaServerTest, NotFoundAnswers) {
    ASSERT_EQ(::mkfifo(dir.native("pipe.mp4").c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::string target, body;
    };
    const Case cases[] = {
        {"no path", "/file?token=" + kToken, "missing path\n"},
        {"empty path", "/file?path=&token=" + kToken, "missing path\n"},
        {"missing file", fileTarget(platform::toWindows(dir.native("missing.mp4"))), "not found\n"},
        {"folder", fileTarget(platform::toWindows(dir.native("folder.mp4"))), "not found\n"},
        {"pipe", fileTarget(platform::toWindows(dir.native("pipe.mp4"))), "not found\n"},
        {"relative path", fileTarget("CLIP.MP4"), "not found\n"},
        {"nul in path", "/file?path=" + encode(dir.native("CLIP.MP4")) + "%00x&token=" + kToken, "not found\n"},
        {"other route", "/files?path=x&token=" + kToken, "404 page not found\n"},
    };
    for (const auto& c : cases) {
        RawReply r = rawRequest(server.port, request("GET", c.target));
        EXPECT_EQ(r.status, 404) << c.what;
        EXPECT_EQ(r.body, c.body) << c.what;
    }
}

TEST_F(MediaServerTest, SurvivesMalformedRequestsAndVanishingClients) {
    EXPECT_EQ(rawRequest(server.port, "NONSENSE\r\n\r\n").status, 400);
    EXPECT_EQ(rawRequest(server.port, request("GET", fileTarget(dir.native("CLIP.MP4")),
                                              "Range: bytes=" + std::string(20000, '1') + "-\r\n"))
                  .status,
              400);

    // A client that leaves in the middle of a large answer: the copy stops and the server serves on.
    {
        std::ofstream big(dir.path / "big.mkv", std::ios::binary);
        big.seekp(256 << 20);
        big.put('z');
    }
    for (int i = 0; i < 3; ++i) {
        RawConnection c(server.port);
        c.send(request("GET", fileTarget(dir.native("big.mkv"))));
        char some[4096];
        boost::asio::read(c.sock, boost::asio::buffer(some));
    }
    // A client that reads nothing of its answer holds only its own connection.
    RawConnection stalled(server.port);
    stalled.send(request("GET", fileTarget(dir.native("big.mkv"))));
    RawReply r = get("CLIP.MP4", "Range: bytes=0-9\r\n");
    EXPECT_EQ(r.status, 206);
    EXPECT_EQ(r.body, content.substr(0, 10));
}

TEST_F(MediaServerTest, EveryAnswerIsNeverSniffedNorAPageOfItsOwn) {
    // A page named .mp4 (or a picture) opened as a document must stay inert: the type comes from
    // the extension table and every answer, errors included, forbids sniffing and sandboxes itself.
    dir.write("page.mp4", "<html><script>alert(1)</script></html>");
    dir.write("pic.svg", "<svg xmlns='http://www.w3.org/2000/svg'><script>alert(1)</script></svg>");
    std::string port = std::to_string(server.port);
    struct Case {
        const char* what;
        std::string text;
        int status;
        std::string type;  // "" when the answer has no body
    };
    const Case cases[] = {
        {"page named .mp4", request("GET", fileTarget(dir.native("page.mp4"))), 200, "video/mp4"},
        {"svg", request("GET", fileTarget(dir.native("pic.svg"))), 200, "application/octet-stream"},
        {"range", request("GET", fileTarget(dir.native("CLIP.MP4")), "Range: bytes=1-2\r\n"), 206, "video/mp4"},
        {"head", request("HEAD", fileTarget(dir.native("CLIP.MP4"))), 200, "video/mp4"},
        {"not found", request("GET", fileTarget(dir.native("missing.mp4"))), 404, "text/plain; charset=utf-8"},
        {"forbidden", request("GET", fileTarget(dir.native("CLIP.MP4"), "x")), 403, "text/plain; charset=utf-8"},
        {"options", request("OPTIONS", fileTarget(dir.native("CLIP.MP4"))), 200, ""},
        {"unsatisfiable", request("GET", fileTarget(dir.native("CLIP.MP4")), "Range: bytes=5000-\r\n"), 416,
         "text/plain; charset=utf-8"},
        {"malformed", "NONSENSE\r\n\r\n", 400, "text/plain; charset=utf-8"},
    };
    for (const auto& c : cases) {
        RawReply r = rawRequest(server.port, c.text, c.text.rfind("HEAD", 0) == 0);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.header("content-type"), c.type) << c.what;
        EXPECT_EQ(r.header("x-content-type-options"), "nosniff") << c.what;
        EXPECT_EQ(r.header("content-security-policy"), "sandbox; default-src 'none'") << c.what;
    }
}

TEST_F(MediaServerTest, OnlyGetHeadAndOptionsAreAccepted) {
    std::string target = fileTarget(dir.native("CLIP.MP4"));
    for (const char* method : {"POST", "PUT", "DELETE", "PATCH", "TRACE", "PROPFIND", "BREW"}) {
        RawConnection c(server.port);
        c.send(request(method, target, "Content-Length: 5\r\n") + "hello");
        RawReply r = c.read();
        EXPECT_EQ(r.status, 405) << method;
        EXPECT_EQ(r.header("allow"), "GET, HEAD, OPTIONS") << method;
        EXPECT_EQ(r.body, "method not allowed\n") << method;
        // The body was read and dropped: the connection goes on with the next request.
        c.send(request("GET", target, "Range: bytes=0-3\r\n"));
        EXPECT_EQ(c.read().body, content.substr(0, 4)) << method;
    }
    // Without the token the method makes no difference: refused before anything else.
    RawReply r = rawRequest(server.port, request("DELETE", fileTarget(dir.native("CLIP.MP4"), "x")));
    EXPECT_EQ(r.status, 403);
}

// Waits (up to a guard of 20 s) for the server to end the connection; true when it did. Reads and
// drops whatever the server sent before.
bool serverCloses(RawConnection& c, int64_t* bytesBefore = nullptr) {
    timeval guard{20, 0};
    ::setsockopt(c.sock.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
    char some[65536];
    int64_t got = static_cast<int64_t>(c.buf.size());
    for (;;) {
        ssize_t n = ::recv(c.sock.native_handle(), some, sizeof some, 0);
        if (n > 0) {
            got += n;
            continue;
        }
        if (bytesBefore) *bytesBefore = got;
        return n == 0 || errno == ECONNRESET;  // EAGAIN: the guard ran out first
    }
}

bool waitUntil(const std::function<bool()>& cond) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

int threadCount() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    return -1;
}

class MediaServerLimitsTest : public MediaServerTest {
protected:
    MediaServerLimitsTest() {
        limits.maxConnections = 4;
        limits.headTime = std::chrono::milliseconds(300);
        limits.idleTime = std::chrono::milliseconds(300);
        limits.sendStall = std::chrono::milliseconds(300);
    }
};

TEST_F(MediaServerLimitsTest, SlowAndIdleConnectionsAreClosed) {
    {
        RawConnection silent(server.port);
        EXPECT_TRUE(serverCloses(silent)) << "a connection that never sends a request";
    }
    {
        // A head trickling in byte by byte never ends, but its time does.
        RawConnection trickle(server.port);
        std::string text = request("GET", fileTarget(dir.native("CLIP.MP4")), "X-Pad: " + std::string(1000, 'x') + "\r\n");
        bool ended = false;
        for (size_t i = 0; i < text.size() - 4 && !ended; ++i) {
            boost::system::error_code ec;
            boost::asio::write(trickle.sock, boost::asio::buffer(&text[i], 1), ec);
            ended = ec.failed();
            pollfd p{trickle.sock.native_handle(), POLLIN, 0};
            ended = ended || ::poll(&p, 1, 20) > 0;
        }
        ASSERT_TRUE(ended) << "the head was not cut off";
        EXPECT_TRUE(serverCloses(trickle));
    }
    {
        RawConnection kept(server.port);
        kept.send(request("GET", fileTarget(dir.native("CLIP.MP4")), "Range: bytes=0-9\r\n"));
        EXPECT_EQ(kept.read().status, 206);
        EXPECT_TRUE(serverCloses(kept)) << "an idle kept-alive connection";
    }
    {
        // A reader that takes nothing of a large answer is let go.
        {
            std::ofstream big(dir.path / "big.mkv", std::ios::binary);
            big.seekp(64 << 20);
            big.put('z');
        }
        RawConnection stalled(server.port);
        stalled.send(request("GET", fileTarget(dir.native("big.mkv"))));
        ASSERT_TRUE(waitUntil([&] { return stalled.sock.available() > 0; }));  // the answer began
        ASSERT_TRUE(waitUntil([&] { return media::connectionCount(server) == 0; }));
        int64_t got = 0;
        EXPECT_TRUE(serverCloses(stalled, &got));
        EXPECT_LT(got, 64 << 20);
    }
}

TEST_F(MediaServerLimitsTest, ConnectionsPastTheCapAreAnsweredBusy) {
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawConnection>(server.port));
        held.back()->send(request("GET", fileTarget(dir.native("CLIP.MP4")), "Range: bytes=0-0\r\n"));
        ASSERT_EQ(held.back()->read().status, 206);  // served, and now idle on a kept-alive connection
    }
    RawReply busy = get("CLIP.MP4");
    EXPECT_EQ(busy.status, 503);
    EXPECT_EQ(busy.body, "busy\n");
    EXPECT_EQ(busy.header("connection"), "close");

    held.pop_back();  // one leaves: its place is free again once the server has seen it go
    ASSERT_TRUE(waitUntil([&] { return media::connectionCount(server) == 3; }));
    EXPECT_EQ(get("CLIP.MP4").status, 200);
}

TEST_F(MediaServerTest, IdleConnectionsHoldNoThreads) {
    int before = threadCount();
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 50; ++i) {
        idle.push_back(std::make_unique<RawConnection>(server.port));
        // Closed with a reset: no client port stays in TIME_WAIT for a later test to trip on.
        idle.back()->sock.set_option(boost::asio::socket_base::linger(true, 0));
    }
    for (int i = 0; i < 10; ++i) idle[i]->send("GET /file?path=x HTTP/1.1\r\n");  // half a head, no token yet
    ASSERT_TRUE(waitUntil([&] { return media::connectionCount(server) == 50; }));
    EXPECT_EQ(get("CLIP.MP4").status, 200);
    EXPECT_LE(threadCount(), before);  // not one more thread for fifty connections
}

TEST_F(MediaServerTest, ReadersThatStopTakingAFileHoldUpNoOtherConnection) {
    {
        std::ofstream big(dir.path / "big.mkv", std::ios::binary);
        big.seekp(64 << 20);
        big.put('z');
    }
    // Answers waiting for readers that take nothing, on whichever loop they were dealt.
    std::vector<std::unique_ptr<RawConnection>> stalled;
    for (int i = 0; i < 2; ++i) {
        stalled.push_back(std::make_unique<RawConnection>(server.port));
        stalled.back()->send(request("GET", fileTarget(dir.native("big.mkv"))));
        ASSERT_TRUE(waitUntil([&] { return stalled.back()->sock.available() > 0; }));  // the answer began
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(get("CLIP.MP4").status, 200);
    EXPECT_TRUE(waitUntil([&] { return media::connectionCount(server) == 2; }));  // the stalled ones, still open
}

// Binds a loopback port the way another program would, holding it for the test's lifetime.
struct HeldPort {
    boost::asio::io_context ioc;
    boost::asio::ip::tcp::acceptor acc{ioc, {boost::asio::ip::make_address_v4("127.0.0.1"), 0}};
    int port() const { return acc.local_endpoint().port(); }
};

// True when a listener could take the port now.
bool portFree(int port) {
    boost::asio::io_context ioc;
    boost::asio::ip::tcp::acceptor probe(ioc);
    boost::system::error_code ec;
    probe.open(boost::asio::ip::tcp::v4(), ec);
    probe.set_option(boost::asio::socket_base::reuse_address(true), ec);
    probe.bind({boost::asio::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port)}, ec);
    return !ec;
}

TEST(MediaServerPorts, TakesTheFirstFreePortOfTheRange) {
    // The port after the held one must be free; on a busy machine a client connection may have it.
    std::unique_ptr<HeldPort> heldPort = std::make_unique<HeldPort>();
    for (int i = 0; i < 50 && !portFree(heldPort->port() + 1); ++i) heldPort = std::make_unique<HeldPort>();
    HeldPort& held = *heldPort;
    media::MediaServer s = media::startMediaServer(kToken, {held.port(), held.port() + 1});
    EXPECT_EQ(s.port, held.port() + 1);
    media::stopMediaServer(s);
    EXPECT_EQ(s.port, 0);
    EXPECT_THROW(RawConnection(held.port() + 1), boost::system::system_error);

    media::MediaServer none = media::startMediaServer(kToken, {held.port(), held.port()});
    EXPECT_EQ(none.port, 0);
    media::stopMediaServer(none);
}

TEST(MediaMethods, ThePortAndTheTokenReachThePage) {
    App app;
    EXPECT_EQ(callMethod(app, "get_video_server_port", util::Json::array()), "0");
    app.videoPort = 19801;
    EXPECT_EQ(callMethod(app, "get_video_server_port", util::Json::array()), "19801");
    EXPECT_EQ(mediaTokenScript("</script>"), "window.__mediaToken = \"\\u003c/script\\u003e\";");
}

}  // namespace
