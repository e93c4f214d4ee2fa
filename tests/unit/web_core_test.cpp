// The web core against a fake backend port: calls answered behind the signals they emitted and
// in the order they came, listings in parts, calls that cannot be made, and the start-up scripts.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "host/web_core.h"
#include "host/web_host.h"
#include "support/manual_queue.h"

namespace {

// Runs dispatched actions only when asked, and logs every message and script in the order the
// page would get them.
class FakePort : public WebPort {
public:
    void dispatch(std::function<void()> action) override { queue_.push(std::move(action)); }
    void post(std::string head, std::shared_ptr<const std::string> body) override {
        log.push_back(head + (body ? *body : ""));
    }
    void runScript(const std::string& js) override { log.push_back("script " + js); }
    std::string transportAdapter() const override { return "function (receive, lost) { return null; }"; }

    // Runs the queued actions, and those they queue, in order.
    void runAll() { queue_.runAll(); }

    std::vector<std::string> log;

private:
    ManualQueue queue_;
};

std::string call(int id, const std::string& name, const std::string& args = "[]") {
    return "{\"id\":" + std::to_string(id) + ",\"name\":\"" + name + "\",\"args\":" + args + "}";
}

}  // namespace

TEST(WebCore, AnswersEachCallBehindTheSignalsItEmittedAndInTheOrderCallsCame) {
    FakePort port;
    WebCore core(port);
    // Signals reach the core as the app's emitter sends them: queued for the UI thread.
    core.bind("b_emit", [&](const std::string& args) {
        port.dispatch([&] { core.evaluate("window.__emit('one')"); });
        port.dispatch([&] { core.emitText("listing", "[1,2]"); });
        return args;
    });
    // A binding that runs a nested main loop, in which the page's next call arrives.
    core.bind("b_nested", [&](const std::string&) {
        core.receive(call(3, "b_emit", "[\"inner\"]"));
        port.dispatch([&] { core.emitText("after_nested", "x"); });
        return std::string("\"outer\"");
    });
    core.receive(call(1, "b_emit", "[true]"));
    core.receive(call(2, "b_nested"));
    port.runAll();
    const std::vector<std::string> want = {
        "script window.__emit('one')",
        "tlisting\n[1,2]",
        "r{\"id\":1,\"result\":[true]}",
        "tafter_nested\nx",  // the nested call waited for the outer one to finish
        "r{\"id\":2,\"result\":\"outer\"}",
        "script window.__emit('one')",
        "tlisting\n[1,2]",
        "r{\"id\":3,\"result\":[\"inner\"]}",
    };
    EXPECT_EQ(port.log, want);
}

TEST(WebCore, HandsTheLargeListingsPartsAheadAndItsLastPartInOrder) {
    FakePort port;
    WebCore core(port);
    core.bind("b_list", [&](const std::string&) {
        // Parts are made on another thread while the UI thread goes on; the last part is queued.
        std::thread maker([&] {
            core.sendTextPart("folder_listed", 7, "[{\"a\":1},");
            core.sendTextPart("folder_listed", 7, "{\"b\":2},");
            port.dispatch([&] { core.emitTextEnd("folder_listed", 7, 3, "{\"c\":3}]"); });
        });
        maker.join();
        return std::string("null");
    });
    core.receive(call(1, "b_list"));
    port.runAll();
    const std::vector<std::string> want = {
        "p7\nfolder_listed\n[{\"a\":1},",
        "p7\nfolder_listed\n{\"b\":2},",
        "e7\n3\nfolder_listed\n{\"c\":3}]",
        "r{\"id\":1,\"result\":null}",
    };
    EXPECT_EQ(port.log, want);
}

TEST(WebCore, CallsThatCannotBeMadeAreAnsweredWithWhy) {
    FakePort port;
    WebCore core(port);
    core.bind("b_refuse", [](const std::string&) -> std::string { throw BindError("expected a text"); });
    core.receive(call(1, "b_missing"));
    core.receive(call(2, "b_refuse"));
    core.receive("{\"id\":3,\"name\":\"b_refuse\",\"args\":[\"\\ud800\"]}");  // a lone surrogate
    core.receive("{\"id\":4,\"name\":7}");
    core.receive("not json");  // no id to answer under: the page gives up the calls waiting
    port.runAll();
    const std::vector<std::string> want = {
        "r{\"id\":1,\"error\":\"unknown method\"}",  "r{\"id\":2,\"error\":\"expected a text\"}",
        "r{\"id\":3,\"error\":\"malformed call\"}", "r{\"id\":4,\"error\":\"malformed call\"}",
        "cmalformed call",
    };
    EXPECT_EQ(port.log, want);

    // Routed back to the page that made the call, or to the message's own reply.
    port.log.clear();
    std::vector<std::string> routed;
    CallOrigin socket;
    socket.reply = [&](std::string r) { routed.push_back(r); };
    socket.refuse = [&](const std::string& why) { routed.push_back("closed: " + why); };
    core.receive(call(5, "b_missing"), socket);
    core.receive("{\"id\":", socket);
    CallOrigin ownReply;
    ownReply.answer = [&](const CallAnswer& a) { routed.push_back((a.ok ? "ok " : "error ") + a.text); };
    core.receive("[]", ownReply);
    core.receive(call(6, "b_refuse"), ownReply);
    port.runAll();
    const std::vector<std::string> wantRouted = {
        "r{\"id\":5,\"error\":\"unknown method\"}",
        "closed: malformed call",
        "error malformed call",
        "error expected a text",
    };
    EXPECT_EQ(routed, wantRouted);
    EXPECT_TRUE(port.log.empty());
}

TEST(WebCore, EveryDocumentStartsWithTheTransportThenThePageLoadScriptsInOrder) {
    FakePort port;
    WebCore core(port);
    core.addPageLoadScript("first()");
    core.bind("b_b", [](const std::string&) { return std::string("1"); });
    core.bind("b_a", [](const std::string&) { return std::string("2"); });
    core.addPageLoadScript("second()");
    const std::vector<std::string> scripts = core.pageScripts();
    ASSERT_EQ(scripts.size(), 3u);
    EXPECT_EQ(scripts[1], "first()");
    EXPECT_EQ(scripts[2], "second()");
    const std::string& transport = scripts[0];
    EXPECT_NE(transport.find("var names = [\"b_a\",\"b_b\"];"), std::string::npos);
    EXPECT_NE(transport.find("var limit = " + std::to_string(kMaxCallBytes) + ";"), std::string::npos);
    EXPECT_NE(transport.find("var adapter = (" + port.transportAdapter() + ");"), std::string::npos);
    for (const char* marker : {"/*NAMES*/", "/*LIMIT*/", "/*ADAPTER*/"})
        EXPECT_EQ(transport.find(marker), std::string::npos) << marker;
}
