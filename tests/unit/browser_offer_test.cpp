// Downloads handed over by a browser: what a message may hold, what the page is shown (never the
// cookies), the browser's referrer, cookies and agent on every request of the job made of it,
// and the host manifests each browser reads.
#include <gtest/gtest.h>

#include <filesystem>

#include "downloads/browser_offer.h"
#include "downloads/saved_jobs.h"
#include "host/browser_handoff.h"
#include "platform/browser_hosts.h"
#include "support/download_fixture.h"
#include "support/http_test_server.h"
#include "support/scoped_env.h"
#include "util/json.h"

namespace {

std::string offerOf(const std::string& url, const std::string& cookies,
                    const std::string& referrer = "https://site.example/page") {
    util::Json m{{"type", "download"},
                 {"downloads",
                  util::Json::array({{{"url", url}, {"name", "b.bin"}, {"referrer", referrer}, {"cookies", cookies}}})},
                 {"user_agent", "TestBrowser/1.0"}};
    return util::dumpJson(m);
}

TEST(BrowserOffer, AMessageIsReadLinkByLink) {
    struct Case {
        const char* what;
        const char* message;
        size_t links;  // 0: refused
    } cases[] = {
        {"one link", R"({"downloads":[{"url":"https://h/a.zip","name":"a.zip"}]})", 1},
        {"non-web links passed over",
         R"({"downloads":[{"url":"ftp://h/a"},{"url":"http://h/b"},{"url":"javascript:x"}]})", 1},
        {"only non-web links", R"({"downloads":[{"url":"file:///etc/passwd"}]})", 0},
        {"no list", R"({"url":"https://h/a.zip"})", 0},
        {"entries not objects", R"({"downloads":["https://h/a.zip"]})", 0},
        {"not an object", R"(["https://h/a.zip"])", 0},
        {"not JSON", "https://h/a.zip", 0},
    };
    for (const auto& c : cases) {
        auto offer = parseBrowserOffer(c.message);
        EXPECT_EQ(offer ? offer->links.size() : 0u, c.links) << c.what;
    }
    std::string many = R"({"downloads":[)";
    for (size_t i = 0; i <= kMostOfferedLinks; ++i) many += std::string(i ? "," : "") + R"({"url":"http://h/f"})";
    EXPECT_FALSE(parseBrowserOffer(many + "]}")) << "more links than one message may hold";
}

TEST(BrowserOffer, ThePageIsShownTheLinksButNeverTheCookies) {
    DownloadFixture f;
    util::Json answer = util::parseJson(answerBrowserMessage(*f.dl, offerOf("https://h.example/b.bin", "sid=SECRET")));
    EXPECT_TRUE(util::trueMember(answer, "accepted"));
    EXPECT_EQ(util::intMember(answer, "count"), 1);
    std::string links = takeOfferedLinks(*f.dl);
    EXPECT_EQ(
        util::parseJson(links),
        util::parseJson(
            R"([{"url":"https://h.example/b.bin","name":"b.bin","referrer":"https://site.example/page","start":false}])"));
    EXPECT_EQ(links.find("SECRET"), std::string::npos);
    EXPECT_EQ(takeOfferedLinks(*f.dl), "[]") << "taken once";
    EXPECT_FALSE(util::trueMember(util::parseJson(answerBrowserMessage(*f.dl, "{}")), "accepted"));
}

TEST(BrowserOffer, TheJobSendsTheBrowsersHeadersAndKeepsTheCookiesOutOfItsFile) {
    TestServer srv(makePayload(3 * 1048576, 7));
    DownloadFixture f;
    f.dl->keepJobs = true;
    answerBrowserMessage(*f.dl, offerOf(srv.url("/b.bin"), "sid=SECRET; theme=dark"));
    std::string id = f.add(srv.url("/b.bin"), "b.bin");
    ASSERT_FALSE(id.empty());
    flushJobs(*f.dl);
    EXPECT_EQ(f.home.read(".oskelifile_download_jobs.json").find("SECRET"), std::string::npos);
    ASSERT_TRUE(f.waitCompleted(id));
    auto requests = srv.requests();
    ASSERT_FALSE(requests.empty());
    for (const auto& r : requests) {
        EXPECT_EQ(r.headers.at("cookie"), "sid=SECRET; theme=dark") << r.method << " " << r.from;
        EXPECT_EQ(r.headers.at("referer"), "https://site.example/page");
        EXPECT_EQ(r.headers.at("user-agent"), "TestBrowser/1.0");
    }
    // The offer was taken: the same link added again is a download of the engine's own.
    size_t before = srv.requests().size();
    std::string again = f.add(srv.url("/b.bin"), "b2.bin");
    ASSERT_TRUE(f.waitCompleted(again));
    auto later = srv.requests();
    for (size_t i = before; i < later.size(); ++i) EXPECT_EQ(later[i].headers.count("cookie"), 0u);
}

TEST(BrowserOffer, AValueThatWouldAddAHeaderOfItsOwnIsLeftOut) {
    RequestHeaders h = browserHeaders("https://site.example/\r\nX-Evil: 1", "a=1\nX-Evil: 2", "UA\r\nX-Evil: 3");
    EXPECT_TRUE(h.empty());
    EXPECT_EQ(browserHeaders("javascript:alert(1)", "", "").lines, std::vector<std::string>{}) << "not a web page";
    EXPECT_EQ(browserHeaders("http://s/p", "a=1", "UA").lines,
              (std::vector<std::string>{"Referer: http://s/p", "Cookie: a=1"}));
}

TEST(BrowserHosts, EachBrowserFoundGetsAManifestNamingOnlyTheExtension) {
    TempDir home;
    ScopedEnv h{"HOME", home.native().c_str()};
    ScopedEnv c{"XDG_CONFIG_HOME", home.native(".config").c_str()};
    std::filesystem::create_directories(home.path / ".config/chromium");
    std::filesystem::create_directories(home.path / ".mozilla");
    registerBrowserHosts();

    auto chromium = util::parseJson(home.read(".config/chromium/NativeMessagingHosts/app.oskeli.file_explorer.json"));
    EXPECT_EQ(util::textMember(chromium, "name"), kBrowserHostName);
    EXPECT_EQ(util::textMember(chromium, "type"), "stdio");
    EXPECT_EQ(chromium["allowed_origins"], util::Json::array({kExtensionOrigin}));
    EXPECT_FALSE(chromium.contains("allowed_extensions"));
    std::string hostPath = util::textMember(chromium, "path");
    EXPECT_TRUE(std::filesystem::path(hostPath).is_absolute());
    EXPECT_EQ(std::filesystem::path(hostPath).filename(), "oskeli-browser-host");
    EXPECT_TRUE(std::filesystem::exists(hostPath));

    auto firefox = util::parseJson(home.read(".mozilla/native-messaging-hosts/app.oskeli.file_explorer.json"));
    EXPECT_EQ(firefox["allowed_extensions"], util::Json::array({kExtensionFirefoxId}));
    EXPECT_FALSE(firefox.contains("allowed_origins"));
    EXPECT_EQ(util::textMember(firefox, "path"), hostPath);

    EXPECT_FALSE(std::filesystem::exists(home.path / ".config/google-chrome")) << "a browser not found is left alone";
    EXPECT_EQ(platform::browserHostPlaces(kBrowserHostName).size(), 2u);
}

}  // namespace
