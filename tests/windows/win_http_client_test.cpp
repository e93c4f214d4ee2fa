// The HTTP client on WinHTTP against a loopback server: whole bodies and ranges, heads, redirects
// followed or not, the request's own headers, stops by a hook, stalls and time-outs.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/http_client.h"
#include "win_http_peer.h"

namespace {

std::string payload() {
    std::string s(300000, '\0');
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>('a' + (i * 13) % 26);
    return s;
}

struct Outcome {
    http::End end;
    http::Response resp;
    std::string body;
    int headerCalls = 0;
};

Outcome fetch(http::Request req, std::function<bool()> stop = {}) {
    Outcome o{};
    http::Hooks hooks;
    hooks.onHeaders = [&](const http::Response&) { return ++o.headerCalls, true; };
    hooks.onBody = [&](const char* p, size_t n) { return o.body.append(p, n), true; };
    hooks.stop = std::move(stop);
    o.end = http::perform(req, hooks, o.resp);
    return o;
}

}  // namespace

TEST(WinHttpClient, BodiesRangesAndHeads) {
    const std::string bytes = payload();
    HttpPeer peer(bytes);
    auto whole = fetch({.url = peer.url("/file#sha256=abc"), .userAgent = "oskeli-test"});
    EXPECT_EQ(whole.end, http::End::Complete);
    EXPECT_EQ(whole.resp.status, 200);
    EXPECT_EQ(whole.resp.contentLength, static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(whole.resp.header("etag"), "\"v1\"");
    EXPECT_EQ(whole.headerCalls, 1);
    EXPECT_TRUE(whole.body == bytes);

    auto range = fetch({.url = peer.url("/file"), .headers = {"Range: bytes=1000-1999"}});
    EXPECT_EQ(range.end, http::End::Complete);
    EXPECT_EQ(range.resp.status, 206);
    EXPECT_EQ(range.resp.header("content-range"), "bytes 1000-1999/300000");
    EXPECT_EQ(range.body, bytes.substr(1000, 1000));

    auto head = fetch({.url = peer.url("/file"), .head = true});
    EXPECT_EQ(head.end, http::End::Complete);
    EXPECT_EQ(head.resp.status, 200);
    EXPECT_EQ(head.resp.contentLength, static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(head.body, "");
    EXPECT_EQ(head.headerCalls, 1);
}

TEST(WinHttpClient, RedirectsAndRequestHeaders) {
    HttpPeer peer(payload());
    auto followed = fetch({.url = peer.url("/redirect")});
    EXPECT_EQ(followed.resp.status, 200);
    EXPECT_EQ(followed.body.size(), 300000u);
    auto kept = fetch({.url = peer.url("/redirect"), .followRedirects = false});
    EXPECT_EQ(kept.end, http::End::Complete);
    EXPECT_EQ(kept.resp.status, 302);
    EXPECT_EQ(kept.resp.header("location"), "/file");

    auto echo = fetch({.url = peer.url("/echo#fragment"), .userAgent = "oskeli-agent/1", .headers = {"X-Probe: 42"}});
    EXPECT_EQ(echo.resp.status, 200);
    EXPECT_NE(echo.body.find("GET /echo HTTP/1.1\r\n"), std::string::npos) << echo.body;
    EXPECT_NE(echo.body.find("User-Agent: oskeli-agent/1\r\n"), std::string::npos) << echo.body;
    EXPECT_NE(echo.body.find("X-Probe: 42\r\n"), std::string::npos) << echo.body;
    EXPECT_EQ(echo.body.find("fragment"), std::string::npos);
    EXPECT_EQ(echo.body.find("\r\nAccept:"), std::string::npos) << echo.body;
}

TEST(WinHttpClient, StatusTextOfTheFinalAnswer) {
    HttpPeer peer(payload());
    struct Case {
        const char* path;
        long status;
        const char* reason;
        const char* body;
    } cases[] = {
        {"/file", 200, "OK", nullptr},
        {"/gone", 410, "Gone Away", "not here."},
        {"/redirect-gone", 410, "Gone Away", "not here."},
        {"/nothing", 404, "Not Found", ""},
    };
    for (auto& c : cases) {
        auto o = fetch({.url = peer.url(c.path)});
        EXPECT_EQ(o.end, http::End::Complete) << c.path;
        EXPECT_EQ(o.resp.status, c.status) << c.path;
        EXPECT_EQ(o.resp.reason, c.reason) << c.path;
        if (c.body) EXPECT_EQ(o.body, c.body) << c.path;
    }
}

TEST(WinHttpClient, StopsByHookAndFailures) {
    HttpPeer peer(payload());
    // The headers hook ends the request before the body.
    http::Hooks refuse;
    refuse.onHeaders = [](const http::Response&) { return false; };
    http::Response r;
    EXPECT_EQ(http::perform({.url = peer.url("/file")}, refuse, r), http::End::Stopped);
    EXPECT_EQ(r.status, 200);

    std::atomic<bool> stop{false};
    auto stopped = fetch({.url = peer.url("/hang")}, [&] { return stop.exchange(true); });
    EXPECT_EQ(stopped.end, http::End::Stopped);

    auto stalled = fetch({.url = peer.url("/stall"), .stallSeconds = 1});
    EXPECT_EQ(stalled.end, http::End::Failed);
    EXPECT_EQ(stalled.body, "0123456789");
    EXPECT_EQ(stalled.resp.status, 200);
    auto timedOut = fetch({.url = peer.url("/hang"), .timeoutMs = 300});
    EXPECT_EQ(timedOut.end, http::End::Failed);
    EXPECT_EQ(timedOut.resp.status, 0);

    auto refused = fetch({.url = "http://127.0.0.1:1/file", .stallSeconds = 5});
    EXPECT_EQ(refused.end, http::End::Failed);
    EXPECT_EQ(fetch({.url = "ftp://127.0.0.1/file"}).end, http::End::Failed);
}

TEST(WinHttpClient, HostOfUrls) {
    EXPECT_EQ(http::hostOf("https://Example.org:8443/a?b#c"), "Example.org");
    EXPECT_EQ(http::hostOf("http://[::1]:80/"), "::1");
    EXPECT_EQ(http::hostOf("ftp://example.org/"), "");
    EXPECT_EQ(http::hostOf("example.org/a"), "");
}
