// The browsers' native messaging host: its frames, who may start it, and how a message reaches
// the program (started when it is not running, never for a message with nothing to download).
#include <gtest/gtest.h>

#include <sstream>

#include "browser_host/relay.h"
#include "downloads/browser_offer.h"
#include "util/json.h"
#include "util/json_read.h"

namespace {

const std::string kDownload =
    R"({"type":"download","downloads":[{"url":"https://example.org/a.zip","name":"a.zip"}],"user_agent":"UA"})";

TEST(BrowserRelay, FramesGoBothWaysAndOverlongOnesEndTheStream) {
    std::stringstream s;
    relay::writeFrame(s, "{\"a\":\"é\"}");
    relay::writeFrame(s, "");
    EXPECT_EQ(relay::readFrame(s), "{\"a\":\"é\"}");
    EXPECT_EQ(relay::readFrame(s), "");
    EXPECT_EQ(relay::readFrame(s), std::nullopt) << "the end of the stream";

    std::stringstream big;
    uint32_t n = relay::kMostMessageBytes + 1;
    big.write(reinterpret_cast<const char*>(&n), 4);
    big << std::string(16, 'x');
    EXPECT_EQ(relay::readFrame(big), std::nullopt);
    std::stringstream cut;
    n = 10;
    cut.write(reinterpret_cast<const char*>(&n), 4);
    cut << "abc";
    EXPECT_EQ(relay::readFrame(cut), std::nullopt) << "a frame cut short";
}

TEST(BrowserRelay, OnlyTheOskeliExtensionMayStartTheHost) {
    struct Case {
        std::vector<std::string> args;
        bool allowed;
    } cases[] = {
        {{"host", kExtensionOrigin}, true},                                                       // Chromium
        {{"host", "/home/u/.mozilla/native-messaging-hosts/x.json", kExtensionFirefoxId}, true},  // Firefox
        {{"host", "chrome-extension://aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/"}, false},
        {{"host", "/x.json", "other@example.org"}, false},
        {{"host"}, false},
        {{"host", "https://evil.example/"}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(relay::callerAllowed(c.args), c.allowed) << c.args.back();
}

struct FakeProgram {
    bool running = false, canStart = true;
    int starts = 0, sends = 0, startAfterTries = 3;
    std::vector<std::string> received;
    relay::Ports ports() {
        relay::Ports p;
        p.send = [this](const std::string& m) -> platform::Result<std::string> {
            ++sends;
            if (!running && starts > 0 && sends > startAfterTries) running = true;
            if (!running) return std::errc::connection_refused;
            received.push_back(m);
            return std::string(R"({"accepted":true,"count":1})");
        };
        p.startProgram = [this] {
            ++starts;
            return canStart;
        };
        p.pause = [](int) {};
        p.startWaitMs = 1000;
        return p;
    }
};

TEST(BrowserRelay, ADownloadReachesTheProgramWhichIsStartedWhenNotRunning) {
    FakeProgram running;
    running.running = true;
    EXPECT_EQ(relay::answer(kDownload, running.ports()), R"({"accepted":true,"count":1})");
    EXPECT_EQ(running.starts, 0);
    EXPECT_EQ(running.received, std::vector<std::string>{kDownload});

    FakeProgram stopped;
    EXPECT_EQ(relay::answer(kDownload, stopped.ports()), R"({"accepted":true,"count":1})");
    EXPECT_EQ(stopped.starts, 1);
    EXPECT_EQ(stopped.received.size(), 1u);

    FakeProgram missing;
    missing.canStart = false;
    EXPECT_FALSE(util::trueMember(util::parseJson(relay::answer(kDownload, missing.ports())), "accepted"));

    FakeProgram silent;
    silent.startAfterTries = 1 << 30;
    util::Json a = util::parseJson(relay::answer(kDownload, silent.ports()));
    EXPECT_FALSE(util::trueMember(a, "accepted"));
    EXPECT_EQ(util::textMember(a, "error"), "Oskeli File Explorer did not answer");
}

TEST(BrowserRelay, NothingIsStartedForAMessageWithNothingToDownload) {
    for (const char* m : {R"({"type":"download","downloads":[{"url":"file:///etc/passwd"}]})",
                          R"({"type":"download","downloads":[]})", R"({"type":"other"})", "not json", "[]"}) {
        FakeProgram p;
        util::Json a = util::parseJson(relay::answer(m, p.ports()));
        EXPECT_FALSE(util::trueMember(a, "accepted")) << m;
        EXPECT_EQ(p.starts + p.sends, 0) << m;
    }
    FakeProgram p;
    EXPECT_TRUE(util::trueMember(util::parseJson(relay::answer(R"({"type":"ping"})", p.ports())), "ok"));
    EXPECT_EQ(p.sends, 0) << "a ping is answered by the host itself";
}

}  // namespace
