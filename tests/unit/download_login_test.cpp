// Servers that ask for a login: a job refused with 401 fails saying so, the login given for it
// (Basic or Digest, as the server asks) lets it finish, and a login kept for the host is tried by
// itself (that case needs a Secret Service: tests/checks/secret_store.sh).
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <map>

#include "downloads/logins.h"
#include "platform/secret_store.h"
#include "support/download_fixture.h"
#include "support/http_test_server.h"
#include "util/base64.h"

namespace {

std::string md5Hex(const std::string& s) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(s.data(), s.size(), d, &n, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < n; ++i) out += {hex[d[i] >> 4], hex[d[i] & 15]};
    return out;
}

// The parameters of a Digest header: name="value" or name=value, comma separated.
std::map<std::string, std::string> digestParams(const std::string& v) {
    std::map<std::string, std::string> out;
    size_t i = v.find(' ') + 1;
    while (i < v.size()) {
        size_t eq = v.find('=', i);
        if (eq == std::string::npos) break;
        std::string name = v.substr(v.find_first_not_of(", ", i), eq - v.find_first_not_of(", ", i));
        std::string value;
        size_t next;
        if (v[eq + 1] == '"') {
            size_t close = v.find('"', eq + 2);
            value = v.substr(eq + 2, close - eq - 2);
            next = close + 1;
        } else {
            next = v.find(',', eq);
            value = v.substr(eq + 1, next == std::string::npos ? std::string::npos : next - eq - 1);
        }
        out[name] = value;
        if (next == std::string::npos) break;
        i = next + 1;
    }
    return out;
}

// A server whose files need the login ann / "s3cret pw", asked for by Basic or by Digest.
void needLogin(TestServer& srv, bool digest) {
    srv.setPlan([digest](const TestRequest& r) {
        auto it = r.headers.find("authorization");
        std::string auth = it == r.headers.end() ? "" : it->second;
        bool good = false;
        if (!digest) {
            good = auth == "Basic " + util::base64Encode("ann:s3cret pw");
        } else if (auth.rfind("Digest ", 0) == 0) {
            auto p = digestParams(auth);
            std::string ha1 = md5Hex("ann:files:s3cret pw"), ha2 = md5Hex(r.method + ":" + p["uri"]);
            good = p["username"] == "ann" && p["nonce"] == "n0nce" &&
                   p["response"] == md5Hex(ha1 + ":n0nce:" + p["nc"] + ":" + p["cnonce"] + ":auth:" + ha2);
        }
        Plan plan;
        if (good) return plan;
        plan.status = 401;
        plan.body = "login needed";
        plan.headers = {digest ? R"(WWW-Authenticate: Digest realm="files", qop="auth", nonce="n0nce", algorithm=MD5)"
                               : R"(WWW-Authenticate: Basic realm="files")"};
        return plan;
    });
}

std::string errorOf(DownloadFixture& f, const std::string& id) {
    std::lock_guard lk(f.dl->dlMu);
    auto it = f.dl->downloads.find(id);
    return it == f.dl->downloads.end() ? "" : it->second->Error;
}

TEST(DownloadLogin, AJobRefusedForALoginFinishesWithTheOneGiven) {
    for (bool digest : {false, true}) {
        SCOPED_TRACE(digest ? "Digest" : "Basic");
        const std::string payload = makePayload(3 * 1048576, 11);
        TestServer srv(payload);
        needLogin(srv, digest);
        DownloadFixture f;
        std::string id = f.add(srv.url("/private.bin"), "private.bin");
        ASSERT_TRUE(f.waitStatus(id, "failed"));
        EXPECT_EQ(errorOf(f, id), kNeedsLogin);
        EXPECT_NE(f.job(id).info.find("401"), std::string::npos);

        EXPECT_FALSE(setDownloadLogin(*f.dl, f.rec.emitter, id, Login{"", "x"}, false)) << "no user";
        EXPECT_FALSE(setDownloadLogin(*f.dl, f.rec.emitter, "nope", Login{"ann", "x"}, false));
        // A wrong password fails again, saying the same.
        ASSERT_TRUE(setDownloadLogin(*f.dl, f.rec.emitter, id, Login{"ann", "wrong"}, false));
        ASSERT_TRUE(f.waitFor([&] { return f.job(id).status == "failed" && errorOf(f, id) == kNeedsLogin; }));
        ASSERT_TRUE(setDownloadLogin(*f.dl, f.rec.emitter, id, Login{"ann", "s3cret pw"}, false));
        ASSERT_TRUE(f.waitCompleted(id));
        EXPECT_EQ(f.home.read("dl/private.bin"), payload);
    }
}

TEST(KeptLogin, AJobToAHostWithAKeptLoginUsesItByItself) {
    if (platform::readSecret("login/none").error() == std::errc::operation_not_supported)
        GTEST_SKIP() << "no Secret Service in this session";
    const std::string payload = makePayload(1048576, 12);
    TestServer srv(payload);
    needLogin(srv, true);
    ASSERT_TRUE(keepLogin("127.0.0.1", Login{"ann", "s3cret pw"}));
    DownloadFixture f;
    std::string id = f.add(srv.url("/kept.bin"), "kept.bin");
    EXPECT_TRUE(f.waitCompleted(id));
    EXPECT_EQ(keptLogin("127.0.0.1")->user, "ann");
    ASSERT_TRUE(platform::removeSecret("login/127.0.0.1"));
    EXPECT_FALSE(keptLogin("127.0.0.1"));
}

}  // namespace
