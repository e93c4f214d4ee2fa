// Requests through the proxy of the setting: HTTP and SOCKS5 proxies, with and without their
// login (a wrong one gets nothing), no proxy at all even when the environment names one, and the
// environment's proxy for the system's setting; downloads go the same way.
#include <gtest/gtest.h>

#include "platform/http_client.h"
#include "support/download_fixture.h"
#include "support/http_test_server.h"
#include "support/scoped_env.h"
#include "support/test_proxy.h"

namespace {

// Puts the process's proxy back as it was.
struct ScopedProxy {
    http::Proxy saved = http::currentProxy();
    explicit ScopedProxy(const http::Proxy& p) { http::setProxy(p); }
    ~ScopedProxy() { http::setProxy(saved); }
};

http::Proxy manual(const TestProxy& p, bool socks5, std::string user = "", std::string password = "") {
    http::Proxy out;
    out.mode = http::Proxy::Mode::manual;
    out.socks5 = socks5;
    out.host = "127.0.0.1";
    out.port = p.port();
    out.user = std::move(user);
    out.password = std::move(password);
    return out;
}

struct Got {
    http::End end;
    long status;
    std::string body;
};

Got get(const std::string& url) {
    http::Hooks hooks;
    std::string body;
    hooks.onBody = [&](const char* p, size_t n) {
        body.append(p, n);
        return true;
    };
    http::Response resp;
    http::Request req{url, "test", {}, false, 10000};
    http::End end = http::perform(req, hooks, resp);
    return {end, resp.status, body};
}

TEST(HttpProxy, RequestsGoThroughTheChosenProxyWithItsLogin) {
    const std::string payload = makePayload(200000, 3);
    TestServer srv(payload);
    struct Case {
        const char* what;
        TestProxy::Kind kind;
        const char* user;
        const char* password;  // what the client sends
        bool through;
    } cases[] = {
        {"HTTP", TestProxy::Kind::http, "", "", true},
        {"HTTP with login", TestProxy::Kind::http, "ann", "pa:ss", true},
        {"HTTP, wrong password", TestProxy::Kind::http, "ann", "nope", false},
        {"SOCKS5", TestProxy::Kind::socks5, "", "", true},
        {"SOCKS5 with login", TestProxy::Kind::socks5, "ann", "pa:ss", true},
        {"SOCKS5, wrong password", TestProxy::Kind::socks5, "ann", "nope", false},
    };
    for (const auto& c : cases) {
        TestProxy proxy(c.kind, c.user, *c.user ? "pa:ss" : "");
        ScopedProxy use(manual(proxy, c.kind == TestProxy::Kind::socks5, c.user, c.password));
        Got g = get(srv.url("/f.bin"));
        if (c.through) {
            EXPECT_EQ(g.end, http::End::Complete) << c.what;
            EXPECT_EQ(g.body, payload) << c.what;
            EXPECT_GE(proxy.carried(), 1) << c.what;
        } else {
            EXPECT_NE(g.status, 200) << c.what;
            EXPECT_TRUE(g.body.empty() || g.status == 407) << c.what;
            EXPECT_GE(proxy.refused(), 1) << c.what;
            EXPECT_EQ(proxy.carried(), 0) << c.what;
        }
    }
}

TEST(HttpProxy, NoProxyIgnoresTheEnvironmentAndTheSystemSettingFollowsIt) {
    TestServer srv(makePayload(1000, 4));
    TestProxy proxy(TestProxy::Kind::http);
    std::string address = "http://127.0.0.1:" + std::to_string(proxy.port());
    ScopedEnv env{"http_proxy", address.c_str()};
    ScopedEnv noProxy{"no_proxy", ""};

    http::Proxy none;
    none.mode = http::Proxy::Mode::none;
    {
        ScopedProxy use(none);
        EXPECT_EQ(get(srv.url()).end, http::End::Complete);
        EXPECT_EQ(proxy.carried(), 0);
    }
    {
        ScopedProxy use(http::Proxy{});  // the system's
        EXPECT_EQ(get(srv.url()).end, http::End::Complete);
        EXPECT_EQ(proxy.carried(), 1) << "http_proxy of the environment";
    }
    http::Proxy noAddress;
    noAddress.mode = http::Proxy::Mode::manual;
    ScopedProxy use(noAddress);
    EXPECT_NE(get(srv.url()).end, http::End::Complete) << "a manual proxy without an address is never gone around";
}

TEST(HttpProxy, TheProxyAddressIsWrittenAsLibcurlReadsIt) {
    http::Proxy p;
    p.mode = http::Proxy::Mode::manual;
    p.host = "proxy.example";
    p.port = 1080;
    EXPECT_EQ(http::manualProxyUrl(p), "http://proxy.example:1080");
    p.socks5 = true;
    EXPECT_EQ(http::manualProxyUrl(p), "socks5h://proxy.example:1080") << "names resolved by the proxy";
    p.host = "::1";
    EXPECT_EQ(http::manualProxyUrl(p), "socks5h://[::1]:1080");
    p.port = 70000;
    EXPECT_EQ(http::manualProxyUrl(p), "");
    p.port = 1080;
    p.mode = http::Proxy::Mode::system;
    EXPECT_EQ(http::manualProxyUrl(p), "");
}

TEST(HttpProxy, ADownloadGoesThroughASocks5ProxyConnectionByConnection) {
    const std::string payload = makePayload(6 * 1048576, 5);
    TestServer srv(payload);
    TestProxy proxy(TestProxy::Kind::socks5, "ann", "secret");
    ScopedProxy use(manual(proxy, true, "ann", "secret"));
    DownloadFixture f;
    std::string id = f.add(srv.url("/big.bin"), "big.bin");
    ASSERT_TRUE(f.waitCompleted(id));
    EXPECT_EQ(f.home.read("dl/big.bin"), payload);
    EXPECT_EQ(proxy.carried(), static_cast<int>(srv.requests().size())) << "every request, probe and ranges";
}

}  // namespace
