// The HTTP client on WinHTTP against a loopback server: whole bodies and ranges, heads, redirects
// followed or not, the request's own headers, stops by a hook, stalls and time-outs; the
// process's sessions, the proxy they use and the redirects they refuse.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/http_client.h"
#include "platform/windows/http_session.h"
#include "under_wine.h"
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
        if (c.body) {
            EXPECT_EQ(o.body, c.body) << c.path;
        }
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

TEST(WinHttpClient, OneSessionPerUserAgentForParallelRanges) {
    const std::string bytes = payload();
    HttpPeer peer(bytes);
    size_t before = http::win::sessionFacts().opened;
    auto first = fetch({.url = peer.url("/file"), .userAgent = "oskeli-session-test"});
    EXPECT_EQ(first.end, http::End::Complete);
    EXPECT_EQ(http::win::sessionFacts().opened, before + 1);
    // The system's proxy settings apply, not only the machine-wide WinHTTP proxy.
    EXPECT_EQ(http::win::sessionFacts().accessType, static_cast<DWORD>(WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY));

    // The ranges of one download, fetched at once, share that session.
    std::vector<Outcome> parts(4);
    std::vector<std::thread> workers;
    for (size_t i = 0; i < parts.size(); ++i)
        workers.emplace_back([&, i] {
            std::string range = "Range: bytes=" + std::to_string(i * 75000) + "-" + std::to_string(i * 75000 + 74999);
            parts[i] = fetch({.url = peer.url("/file"), .userAgent = "oskeli-session-test", .headers = {range}});
        });
    for (auto& w : workers) w.join();
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].end, http::End::Complete) << i;
        EXPECT_EQ(parts[i].resp.status, 206) << i;
        EXPECT_TRUE(parts[i].body == bytes.substr(i * 75000, 75000)) << i;
    }
    EXPECT_EQ(http::win::sessionFacts().opened, before + 1);

    auto other = fetch({.url = peer.url("/echo"), .userAgent = "oskeli-session-other"});
    EXPECT_NE(other.body.find("User-Agent: oskeli-session-other\r\n"), std::string::npos) << other.body;
    EXPECT_EQ(http::win::sessionFacts().opened, before + 2);
}

namespace {
std::vector<DWORD> triedAccess;
DWORD refusedAccess = 0xffffffff;
HINTERNET WINAPI fakeOpen(LPCWSTR, DWORD accessType, LPCWSTR, LPCWSTR, DWORD flags) {
    triedAccess.push_back(accessType);
    if (accessType == refusedAccess || !(flags & WINHTTP_FLAG_ASYNC)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return reinterpret_cast<HINTERNET>(static_cast<intptr_t>(0x1000));
}
}  // namespace

TEST(WinHttpSession, AutomaticProxyFirstAndTheDefaultWhereRefused) {
    DWORD chosen = 0;
    triedAccess.clear();
    refusedAccess = 0xffffffff;
    EXPECT_NE(http::win::openSession(L"agent", fakeOpen, chosen), nullptr);
    EXPECT_EQ(chosen, static_cast<DWORD>(WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY));
    EXPECT_EQ(triedAccess, (std::vector<DWORD>{WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY}));

    // Windows before 8.1 refuses the automatic proxy.
    triedAccess.clear();
    refusedAccess = WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY;
    EXPECT_NE(http::win::openSession(L"agent", fakeOpen, chosen), nullptr);
    EXPECT_EQ(chosen, static_cast<DWORD>(WINHTTP_ACCESS_TYPE_DEFAULT_PROXY));
    EXPECT_EQ(triedAccess, (std::vector<DWORD>{WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY}));
}

TEST(WinHttpSession, RedirectsNeverDropEncryption) {
    EXPECT_EQ(http::win::redirectPolicy(true), static_cast<DWORD>(WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP));
    EXPECT_EQ(http::win::redirectPolicy(false), static_cast<DWORD>(WINHTTP_OPTION_REDIRECT_POLICY_NEVER));
    struct Case {
        const char *from, *to;
        bool drops;
    } cases[] = {
        {"https://a.example/f", "http://b.example/f", true},
        {"HTTPS://a.example/f", "HTTP://a.example/f", true},
        {"https://a.example/f", "https://b.example/f", false},
        {"https://a.example/f", "/other", false},
        {"https://a.example/f", "//b.example/f", false},
        {"http://a.example/f", "http://b.example/f", false},
        {"http://a.example/f", "https://b.example/f", false},
        {"https://a.example/f", "", false},
        {"https://a.example/f", "httpx://b.example/", false},
    };
    for (const auto& c : cases) EXPECT_EQ(http::win::dropsEncryption(c.from, c.to), c.drops) << c.from << " -> " << c.to;
}

TEST(WinHttpClient, AServerLoginIsGivenWhenTheServerAsks) {
    HttpPeer peer(payload());
    auto without = fetch({.url = peer.url("/private")});
    EXPECT_EQ(without.resp.status, 401);
    auto wrong = fetch({.url = peer.url("/private"), .user = "ann", .password = "nope"});
    EXPECT_EQ(wrong.resp.status, 401);
    auto with = fetch({.url = peer.url("/private"), .user = "ann", .password = "pw 1"});
    EXPECT_EQ(with.resp.status, 200);
    EXPECT_EQ(with.body, "secret");
}

// Puts the process's proxy back to the system's.
struct ProxyFor {
    explicit ProxyFor(const http::Proxy& p) { http::setProxy(p); }
    ~ProxyFor() { http::setProxy(http::Proxy{}); }
};

http::Proxy manualAt(const HttpPeer& peer, bool socks5) {
    http::Proxy p;
    p.mode = http::Proxy::Mode::manual;
    p.socks5 = socks5;
    p.host = "127.0.0.1";
    p.port = std::stoi(peer.url("").substr(peer.url("").rfind(':') + 1));
    return p;
}

TEST(WinHttpClient, AManualProxyCarriesTheRequest) {
    if (underWine()) GTEST_SKIP() << "wine's WinHTTP ignores WINHTTP_OPTION_PROXY on a request handle";
    HttpPeer peer(payload()), other(payload());
    ProxyFor use(manualAt(peer, false));
    // The other server's address, asked of the proxy: the proxy answers it.
    auto proxied = fetch({.url = other.url("/echo")});
    EXPECT_EQ(proxied.resp.status, 200);
    EXPECT_NE(proxied.body.find("GET " + other.url("/echo") + " HTTP/1.1\r\n"), std::string::npos) << proxied.body;
    EXPECT_EQ(peer.requests(), 1);
    EXPECT_EQ(other.requests(), 0);
}

TEST(WinHttpClient, ASocksProxyFailsTheRequestAndNoProxyGoesDirect) {
    HttpPeer peer(payload()), other(payload());
    {
        ProxyFor use(manualAt(peer, true));
        EXPECT_EQ(fetch({.url = other.url("/echo")}).end, http::End::Failed)
            << "WinHTTP speaks no SOCKS: the request fails, it never goes around the proxy";
    }
    http::Proxy none;
    none.mode = http::Proxy::Mode::none;
    ProxyFor use(none);
    auto direct = fetch({.url = other.url("/echo")});
    EXPECT_EQ(direct.resp.status, 200);
    EXPECT_NE(direct.body.find("GET /echo HTTP/1.1\r\n"), std::string::npos);
    EXPECT_EQ(peer.requests(), 0);
    EXPECT_EQ(other.requests(), 1);
}
