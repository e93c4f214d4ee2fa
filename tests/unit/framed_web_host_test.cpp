// The bridge of a web view reached only through text messages (the WebView2 window), against a
// stand-in for the web view: the frames it posts, their order against the UI queue, calls that
// never run inside the web view's message handler, start-up scripts, drops and local pictures.
#include <gtest/gtest.h>

#include <thread>

#include "host/framed_web_host.h"
#include "host/picture_answer.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "support/manual_queue.h"
#include "support/percent_encode.h"
#include "support/temp_dir.h"
#include "util/emit.h"

namespace {

class FakePort : public WebViewPort {
public:
    std::vector<std::string> frames, scripts, startup, loads;

    void post(const std::string& frame) override { frames.push_back(frame); }
    void runScript(const std::string& js) override { scripts.push_back(js); }
    void addStartupScript(const std::string& js) override { startup.push_back(js); }
    void load(const std::string& url) override { loads.push_back(url); }
    void loadHtml(const std::string& html) override { loads.push_back("html:" + html); }
    void queue(std::function<void()> action) override { queued_.push(std::move(action)); }
    bool onUiThread() const override { return std::this_thread::get_id() == ui_; }

    // Runs what is queued, in order, as the UI loop does (also from inside a running action, as a
    // modal loop does).
    void runQueued() { queued_.runAll(); }
    size_t waiting() { return queued_.waiting(); }

private:
    std::thread::id ui_ = std::this_thread::get_id();
    ManualQueue queued_;
};

// The window-system half is not what these tests look at.
class TestHost : public FramedWebHost {
public:
    explicit TestHost(WebViewPort* port) : FramedWebHost(port) {}
    bool create(const WindowOptions&) override { return true; }
    void run() override {}
    void destroy() override {}
    void setClipboardFiles(const std::vector<platform::NativePath>&, bool) override {}
    std::vector<platform::NativePath> clipboardFiles() override { return {}; }
    void setClipboardText(const std::string&) override {}
    std::string clipboardText() override { return ""; }
};

std::string call(int id, const std::string& name, const std::string& args = "[]") {
    return "c{\"id\":" + std::to_string(id) + ",\"name\":\"" + name + "\",\"args\":" + args + "}";
}

struct FramedHost : ::testing::Test {
    FakePort port;
    TestHost host{&port};

    // A signal sent the way the program sends every signal: queued for the UI thread.
    void signal(const std::string& name, const std::string& arg) {
        host.dispatch([this, s = util::namedSignalScript(name, arg)] { host.evaluate(s); });
    }
};

TEST_F(FramedHost, CallsRunFromTheQueueAndAnswerAfterTheirSignals) {
    int runs = 0;
    host.bind("b_list", [&](const std::string& args) {
        ++runs;
        EXPECT_EQ(args, "[\"C:\\\\a\"]");
        signal("directory_listing", "[1, \"\\u2028\"]");
        return std::string("null");
    });
    host.receive(call(1, "b_list", "[\"C:\\\\a\"]"));
    // Never inside the web view's handler: a binding may run a modal loop.
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(port.frames.empty());
    port.runQueued();
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(port.frames.size(), 2u);
    EXPECT_EQ(port.frames[0], "j[\"directory_listing\",\"[1, \\\"\\\\u2028\\\"]\"]");
    EXPECT_EQ(port.frames[1], "r{\"id\":1,\"result\":null}");
    EXPECT_TRUE(port.scripts.empty());
}

TEST_F(FramedHost, CallsThatArriveDuringAModalLoopWaitForIt) {
    std::vector<std::string> order;
    host.bind("b_win_drag", [&](const std::string&) {
        order.push_back("drag begins");
        host.receive(call(2, "b_get_version"));  // the page calls on while the window moves
        port.runQueued();                         // the move's modal loop runs the UI queue
        order.push_back("drag ends");
        return std::string("null");
    });
    host.bind("b_get_version", [&](const std::string&) {
        order.push_back("version");
        signal("theme_changed", "dark");
        return std::string("\"2.0.0\"");
    });
    host.receive(call(1, "b_win_drag"));
    port.runQueued();
    EXPECT_EQ(order, (std::vector<std::string>{"drag begins", "drag ends", "version"}));
    EXPECT_EQ(port.frames, (std::vector<std::string>{"r{\"id\":1,\"result\":null}", "j[\"theme_changed\",\"dark\"]",
                                                     "r{\"id\":2,\"result\":\"2.0.0\"}"}));
}

TEST_F(FramedHost, CallsThatCannotBeMadeAreAnsweredOrRefused) {
    host.bind("b_rename_file", [](const std::string&) -> std::string { throw BindError("bad arguments"); });
    host.receive(call(1, "b_nothing"));
    host.receive(call(2, "b_rename_file", "[\"a\"]"));
    host.receive("c{\"id\":3,\"name\":");  // cut short: answered under its id
    host.receive("cnot a call");           // no id to answer under: the waiting calls are given up
    host.receive("x{}");                   // no frame of the page
    host.receive("");
    port.runQueued();
    EXPECT_EQ(port.frames, (std::vector<std::string>{"r{\"id\":1,\"error\":\"unknown method\"}",
                                                     "r{\"id\":2,\"error\":\"bad arguments\"}",
                                                     "r{\"id\":3,\"error\":\"malformed call\"}",
                                                     "cmalformed call"}));
}

TEST_F(FramedHost, TextsAndPartsTravelAsTheyAreInOrder) {
    signal("search_results", "early");
    // A part from the UI thread leaves at once, ahead of what is queued.
    host.sendTextPart("directory_listing", 7, "[{\"name\":\"a\n\"},");
    EXPECT_EQ(port.frames, (std::vector<std::string>{"p7\ndirectory_listing\n[{\"name\":\"a\n\"},"}));
    // From another thread it is queued: only the UI thread reaches the web view.
    std::thread([&] { host.sendTextPart("directory_listing", 7, "{\"name\":\"b\"},"); }).join();
    EXPECT_EQ(port.frames.size(), 1u);
    host.dispatch([&] { host.emitTextEnd("directory_listing", 7, 3, "{}]"); });
    host.dispatch([&] { host.emitText("dl_directory_listing", "[\"</script>\"]"); });
    port.runQueued();
    EXPECT_EQ(port.frames, (std::vector<std::string>{"p7\ndirectory_listing\n[{\"name\":\"a\n\"},",
                                                     "j[\"search_results\",\"early\"]",
                                                     "p7\ndirectory_listing\n{\"name\":\"b\"},",
                                                     "e7\n3\ndirectory_listing\n{}]",
                                                     "tdl_directory_listing\n[\"</script>\"]"}));
}

TEST_F(FramedHost, ScriptsThatAreNoSignalRunAsScript) {
    host.evaluate(";");
    host.evaluate("window.__emit && window.__emit(\"init_finished\")");
    host.evaluate("window.__emit && window.__emit");  // no call: not a signal
    EXPECT_EQ(port.scripts, (std::vector<std::string>{";", "window.__emit && window.__emit"}));
    EXPECT_EQ(port.frames, (std::vector<std::string>{"j[\"init_finished\"]"}));
}

TEST_F(FramedHost, TheTransportComesFirstAndScriptsAreHandedOverOnce) {
    host.addPageLoadScript("window.a = 1;");
    host.bind("b_get_version", [](const std::string&) { return std::string("\"2.0.0\""); });
    host.addPageLoadScript("window._pendingArgs = [];");
    EXPECT_TRUE(port.startup.empty());
    host.navigate("file:///C:/Temp/oskeli-ui-1.html");
    host.navigate("file:///C:/Temp/oskeli-ui-1.html");
    ASSERT_EQ(port.startup.size(), 3u);
    EXPECT_NE(port.startup[0].find("chrome.webview"), std::string::npos);
    EXPECT_NE(port.startup[0].find("\"b_get_version\""), std::string::npos);
    EXPECT_EQ(port.startup[1], "window.a = 1;");
    EXPECT_EQ(port.startup[2], "window._pendingArgs = [];");
    host.addPageLoadScript("window.b = 2;");
    EXPECT_EQ(port.startup.back(), "window.b = 2;");
    EXPECT_EQ(port.loads, (std::vector<std::string>{"file:///C:/Temp/oskeli-ui-1.html", "file:///C:/Temp/oskeli-ui-1.html"}));
}

TEST_F(FramedHost, DropsReachTheHandlerFromTheQueue) {
    std::vector<FileDrop> drops;
    host.onFileDrop([&](FileDrop d) { drops.push_back(std::move(d)); });
    host.receive("d{\"x\":10.5,\"y\":20,\"move\":true}", {"C:\\a b.txt", "C:\\c"});
    host.receive("d{\"x\":1,\"y\":2,\"move\":false}", {});  // nothing dropped
    host.receive("dnot json", {"C:\\d"});
    EXPECT_TRUE(drops.empty());
    port.runQueued();
    ASSERT_EQ(drops.size(), 2u);
    EXPECT_EQ(drops[0].nativePaths, (std::vector<std::string>{"C:\\a b.txt", "C:\\c"}));
    EXPECT_TRUE(drops[0].move);
    EXPECT_DOUBLE_EQ(drops[0].x, 10.5);
    EXPECT_DOUBLE_EQ(drops[0].y, 20);
    EXPECT_EQ(drops[1].nativePaths, (std::vector<std::string>{"C:\\d"}));
    EXPECT_FALSE(drops[1].move);
    EXPECT_EQ(drops[1].x, 0);
}

TEST_F(FramedHost, ThePageAllowsOnlyItsOwnScriptsAndPrivatePictures) {
    std::string page = host.preparePage("<html><head><script>a()</script></head><script>b()</script></html>");
    auto meta = page.find("<meta http-equiv=\"Content-Security-Policy\"");
    ASSERT_NE(meta, std::string::npos);
    EXPECT_LT(meta, page.find("<script"));
    EXPECT_NE(page.find("img-src https://pictures.oskeli.example data:;"), std::string::npos);
    EXPECT_EQ(page.find("unsafe-eval"), std::string::npos);
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_EQ(host.pictureBase(), FramedWebHost::kPictureBase);
}

TEST(PictureRoute, ServesRegularFilesUnderItsBaseOnly) {
    TempDir dir;
    dir.write("a b#1.PNG", "png bytes");
    dir.write("sub/x.txt", "text");
    const std::string base = FramedWebHost::kPictureBase;
    auto url = [&](const std::string& rel) { return base + percentEncode(platform::toWindows(dir.at(rel))); };
    auto answer = [](const std::string& u) {
        auto path = FramedWebHost::picturePath(u);
        return path ? answerPicture(*path) : PictureAnswer{};
    };

    PictureAnswer ok = answer(url("a b#1.PNG") + "#cache");
    ASSERT_TRUE(ok.found);
    EXPECT_EQ(ok.size, 9);
    char bytes[16] = {};
    EXPECT_EQ(platform::readAt(ok.file, bytes, sizeof bytes, 0).valueOr(-1), 9);
    EXPECT_EQ(std::string(bytes, 9), "png bytes");
    ok.file.reset();
    auto has = [&](const std::string& name, const std::string& value) {
        for (const auto& [n, v] : ok.headers)
            if (n == name) return v == value;
        return false;
    };
    EXPECT_TRUE(has("Content-Type", "image/png"));
    EXPECT_TRUE(has("X-Content-Type-Options", "nosniff"));
    EXPECT_TRUE(has("Content-Security-Policy", kPictureCsp));
    EXPECT_TRUE(has("Cache-Control", "no-store"));

    auto big = platform::createEmpty(dir.at("big.png"));
    ASSERT_TRUE(big);
    ASSERT_TRUE(platform::setFileLength(*big, kMaxPictureBytes + 1));
    big->reset();

    const std::string missing = url("none.png"), folder = url("sub"), tooLarge = url("big.png");
    for (const std::string& bad : {missing, folder, tooLarge, base + "a.png", base + "%ZZ", base + "C%3A%00a.png",
                                   std::string("https://elsewhere.example/file?path=") + percentEncode(dir.native("a b#1.PNG")),
                                   base}) {
        PictureAnswer refused = answer(bad);
        EXPECT_FALSE(refused.found) << bad;
    }
}

}  // namespace
