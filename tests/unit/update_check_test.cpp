#include <gtest/gtest.h>

#include <atomic>

#include "host/app.h"
#include "support/call_method.h"
#include "support/download_fixture.h"
#include "support/gio_sandbox.h"
#include "support/http_test_server.h"
#include "support/scoped_env.h"
#include "update/installer_download.h"
#include "update/update_check.h"
#include "util/json.h"

namespace {

std::string appPage(const std::string& version, const std::string& installer, const std::string& notes = "") {
    return "<!doctype html><html><head><script type=\"application/ld+json\">{\"@type\":\"SoftwareApplication\","
           "\"softwareVersion\":\"" + version + "\",\"downloadUrl\":\"" + installer + "\",\"releaseNotes\":\"" + notes +
           "\"}</script></head><body>Oskeli</body></html>";
}

// A server that answers every request with the same plan.
struct PageServer : TestServer {
    explicit PageServer(Plan plan) : TestServer("installer bytes") {
        setPlan([plan](const TestRequest&) { return plan; });
    }
};

Plan page(std::string body, int status = 0) {
    Plan p;
    p.body = std::move(body);
    p.status = status;
    p.contentType = "text/html; charset=utf-8";
    return p;
}

// An address where nothing listens any more.
std::string deadUrl() {
    TestServer gone("");
    return gone.url("/app/oskeli-file-explorer");
}

}  // namespace

TEST(CheckForUpdate, Outcomes) {
    struct Case {
        const char* name;
        Plan plan;
        std::string status, latest, url, notes;
    };
    std::string bigPad(8 * 1024 * 1024, ' ');
    for (const Case& c : std::vector<Case>{
             {"newer version", page(appPage("v2.1", "https://x/s.exe", "Faster")), "available", "2.1", "https://x/s.exe", "Faster"},
             {"same version", page(appPage("2.0.0", "https://x/s.exe")), "up_to_date", "2.0.0", "https://x/s.exe", ""},
             {"older version", page(appPage("1.9.3", "https://x/s.exe")), "up_to_date", "1.9.3", "https://x/s.exe", ""},
             {"newer without an installer", page(appPage("3.0", "")), "up_to_date", "3.0", "", ""},
             {"a manifest", page(R"({"version":"2.0.1","url":"https://x/i.exe","notes":"n"})"), "available", "2.0.1",
              "https://x/i.exe", "n"},
             {"malformed page", page("<html><script type=\"application/ld+json\">{\"softwareVersion\":</script>"), "error", "",
              "", "app page did not contain version information"},
             {"not found", page("missing", 404), "error", "", "", "127.0.0.1 returned HTTP 404"},
             {"cut off", [] { Plan p = page(appPage("2.1", "https://x/s.exe")); p.dropAfter = 20; return p; }(), "error", "",
              "", "could not read the app page"},
             {"version beyond the first 8 MiB", page(bigPad + appPage("2.1", "https://x/s.exe")), "error", "", "",
              "app page did not contain version information"},
             {"version within the first 8 MiB", page(bigPad.substr(1024) + appPage("2.1", "https://x/s.exe")), "available",
              "2.1", "https://x/s.exe", ""},
         }) {
        SCOPED_TRACE(c.name);
        PageServer server(c.plan);
        std::string pageUrl = server.url("/app/oskeli-file-explorer");
        UpdateStatus s = checkForUpdate(pageUrl);
        EXPECT_EQ(s.Status, c.status);
        EXPECT_EQ(s.Current, "2.0.0");
        EXPECT_EQ(s.Latest, c.latest);
        EXPECT_EQ(s.URL, c.url);
        EXPECT_EQ(s.Page, pageUrl);
        EXPECT_EQ(s.Notes, c.notes);
    }
}

TEST(CheckForUpdate, RequestAndFailuresBeforeAnAnswer) {
    TestServer target("");
    target.setPlan([](const TestRequest&) { return page(appPage("2.2", "https://x/s.exe")); });
    TestServer moved("");
    moved.setPlan([&](const TestRequest&) {
        Plan p;
        p.redirectTo = target.url("/app/oskeli-file-explorer");
        return p;
    });
    UpdateStatus s = checkForUpdate(moved.url("/app/oskeli-file-explorer"));
    EXPECT_EQ(s.Status, "available");  // redirects are followed
    ASSERT_EQ(target.requests().size(), 1u);
    TestRequest r = target.requests()[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.headers["user-agent"], "Mozilla/5.0 (Windows NT 10.0; Win64; x64)");
    EXPECT_EQ(r.headers["accept"], "text/html,application/json;q=0.9,*/*;q=0.8");

    std::string dead = deadUrl();
    s = checkForUpdate(dead);
    EXPECT_EQ(s.Status, "error");
    EXPECT_EQ(s.Notes, "could not reach 127.0.0.1");
    EXPECT_EQ(s.Page, dead);
    for (const char* bad : {"", "not a url", "ftp://example.com/app/oskeli-file-explorer", "https://"}) {
        s = checkForUpdate(bad);
        EXPECT_EQ(s.Notes, "invalid update source URL") << bad;
        EXPECT_EQ(s.Page, bad);
    }
    EXPECT_EQ(updateStatusJson(s),
              R"({"status":"error","current":"2.0.0","latest":"","url":"","page":"https://","notes":"invalid update source URL"})");
    EXPECT_EQ(updateStatusJson({"available", "2.0.0", "2.1", "https://x/a&b.exe", "https://p", "<b>"}),
              R"({"status":"available","current":"2.0.0","latest":"2.1","url":"https://x/a\u0026b.exe","page":"https://p","notes":"\u003cb\u003e"})");
}

TEST(ServesInstaller, OnlyAnInstallerAnsweringAtOnce) {
    struct Case {
        const char* name;
        Plan plan;
        bool want;
    };
    auto plan = [](int status, const char* type, const char* redirect = "") {
        Plan p;
        p.status = status;
        p.contentType = type;
        p.redirectTo = redirect;
        return p;
    };
    for (const Case& c : std::vector<Case>{
             {"range answered", plan(0, "application/octet-stream"), true},
             {"whole file", [&] { Plan p = plan(200, "application/x-msdownload"); p.ignoreRange = true; return p; }(), true},
             {"no type", plan(0, ""), true},
             {"a web page", plan(200, "Text/HTML; charset=utf-8"), false},
             {"a web page answering the range", plan(206, "text/html"), false},
             {"not found", plan(404, "application/octet-stream"), false},
             {"a redirect", plan(0, "", "https://example.com/setup.exe"), false},
         }) {
        SCOPED_TRACE(c.name);
        TestServer server(std::string(4096, 'x'));
        server.setPlan([&](const TestRequest&) { return c.plan; });
        EXPECT_EQ(servesInstaller(server.url("/setup.exe")), c.want);
        ASSERT_EQ(server.requests().size(), 1u);  // a redirect is not followed
        EXPECT_EQ(server.requests()[0].headers["range"], "bytes=0-1023");
        EXPECT_EQ(server.requests()[0].method, "GET");
    }
    EXPECT_FALSE(servesInstaller(deadUrl()));
    EXPECT_FALSE(servesInstaller("no url"));
}

struct DownloadUpdate : ::testing::Test, DownloadFixture {
    ScopedEnv tmp{"TMPDIR", home.native("tmp").c_str()};
    std::string pageUrl = "https://example.com/app/oskeli-file-explorer";
    StartDownload start = [this](const std::string& url, const std::string& name, const std::string& folder) {
        startExternalDownloadFast(*dl, rec.emitter, url, name, folder);
    };
    std::vector<std::string> toasts() {
        std::lock_guard lk(rec.mu);
        std::vector<std::string> t;
        for (auto& s : rec.got)
            if (s.name == "error_toast") t.push_back(s.args[0].get<std::string>());
        return t;
    }
};

TEST_F(DownloadUpdate, StartsADownloadJobIntoTheUpdateFolder) {
    std::string installer = makePayload(300000);
    TestServer server(installer);
    downloadUpdate(rec.emitter, server.url("/files/Oskeli%20Setup%202.1.exe?x=1"), pageUrl, start);
    EXPECT_EQ(toasts(), std::vector<std::string>{"Update download started \u2014 see the Downloads view."});
    ASSERT_EQ(ids().size(), 1u);
    std::string id = ids()[0];
    ASSERT_TRUE(waitCompleted(id));
    EXPECT_EQ(sha256Hex(home.read("tmp/OskeliUpdates/Oskeli20Setup202.1.exe")), sha256Hex(installer));
    EXPECT_FALSE(home.exists("tmp/OskeliUpdates/Oskeli20Setup202.1.exe.oskdl"));
}

TEST_F(DownloadUpdate, AnInstallerRefusedOnceItsDownloadBeginsFailsAndLeavesNoFile) {
    // The address answers the check, then the download manager's requests get the server's error page.
    TestServer server(makePayload(300000));
    std::atomic<int> seen{0};
    server.setPlan([&](const TestRequest&) {
        Plan p;
        if (seen++ == 0) return p;
        p.status = 404;
        p.body = std::string(153, 'e');
        p.contentType = "text/html";
        return p;
    });
    downloadUpdate(rec.emitter, server.url("/files/setup.exe"), pageUrl, start);
    ASSERT_EQ(ids().size(), 1u);
    std::string id = ids()[0];
    ASSERT_TRUE(waitStatus(id, "failed")) << job(id).status;
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(job(id).info, "Failed \u2014 HTTP 404 Not Found");
    EXPECT_EQ(historySize(), 0u);
    EXPECT_FALSE(home.exists("tmp/OskeliUpdates/setup.exe"));
}

TEST_F(DownloadUpdate, RefusedAddressesStartNothing) {
    gio_sandbox::clearOpened();
    TestServer server("");
    server.setPlan([](const TestRequest&) { return page("<html>download here</html>"); });
    downloadUpdate(rec.emitter, server.url("/files/setup.exe"), pageUrl, start);
    EXPECT_EQ(toasts(), std::vector<std::string>{"Opening the download page in your browser\u2026"});
    EXPECT_EQ(gio_sandbox::opened(1), std::vector<std::string>{pageUrl});
    EXPECT_TRUE(home.exists("tmp/OskeliUpdates"));

    rec.got.clear();
    for (const char* bad : {"ftp://example.com/setup.exe", "HTTPS://example.com/setup.exe", "", "setup.exe"})
        downloadUpdate(rec.emitter, bad, pageUrl, start);
    EXPECT_EQ(toasts(), std::vector<std::string>(4, "Invalid update URL."));
    EXPECT_TRUE(ids().empty());
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(UpdateMethods, BoundToThePage) {
    TempHome home;
    TestServer server("");
    server.setPlan([](const TestRequest&) { return page(appPage("2.3.0", "https://x/setup.exe", "New")); });
    ScopedEnv source("OSKELI_UPDATE_URL", server.url("/app/oskeli-file-explorer").c_str());
    App app;
    std::string text = util::Json::parse(callMethod(app, "check_updates", util::Json::array())).get<std::string>();
    util::Json status = util::Json::parse(text);
    EXPECT_EQ(status["status"], "available");
    EXPECT_EQ(status["latest"], "2.3.0");
    EXPECT_EQ(status["page"], server.url("/app/oskeli-file-explorer"));
    EXPECT_THROW(callMethod(app, "check_updates", util::Json::array({"x"})), BindError);
    EXPECT_THROW(callMethod(app, "download_update", util::Json::array({1})), BindError);
}
