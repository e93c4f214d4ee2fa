// The one picture policy every host answers with: what is served, what is refused, and the
// headers, which browser mode and the desktop window's picture scheme send as the policy gives them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include <libsoup/soup.h>

#include "host/browser/loopback_server.h"
#include "host/gtk/picture_scheme.h"
#include "host/picture_answer.h"
#include "host/web_host.h"
#include "platform/paths.h"
#include "support/percent_encode.h"
#include "support/raw_http.h"
#include "support/temp_dir.h"

namespace {

std::string headerOf(const PictureAnswer& a, const std::string& name) {
    for (const auto& [n, v] : a.headers)
        if (n == name) return v;
    return "";
}

}  // namespace

TEST(PictureAnswer, ServesRegularFilesWithTheTypeOfTheirExtensionAndRefusesTheRest) {
    TempDir d;
    d.write("shot.PNG", "png bytes");
    d.write("notes.html", "<script>alert(1)</script>");
    d.write("noext", "x");
    ASSERT_EQ(::mkfifo(d.native("pipe.png").c_str(), 0600), 0);
    std::filesystem::create_directories(d.path / "folder.jpg");
    { std::ofstream big(d.native("huge.png"), std::ios::binary); }
    std::filesystem::resize_file(d.path / "huge.png", static_cast<uintmax_t>(kMaxPictureBytes) + 1);  // sparse
    d.write("edge.png", "");
    std::filesystem::resize_file(d.path / "edge.png", static_cast<uintmax_t>(kMaxPictureBytes));

    const std::pair<const char*, const char*> served[] = {
        {"shot.PNG", "image/png"},
        {"notes.html", "application/octet-stream"},  // no document, whatever it holds
        {"noext", "application/octet-stream"},
        {"edge.png", "image/png"},  // exactly the limit
    };
    for (const auto& [name, type] : served) {
        SCOPED_TRACE(name);
        const PictureAnswer c = answerPicture(d.at(name));
        ASSERT_TRUE(c.found);
        EXPECT_TRUE(c.file);
        EXPECT_EQ(c.size, static_cast<int64_t>(std::filesystem::file_size(d.entry(name))));
        EXPECT_EQ(headerOf(c, "Content-Type"), type);
        EXPECT_EQ(headerOf(c, "X-Content-Type-Options"), "nosniff");
        EXPECT_EQ(headerOf(c, "Content-Security-Policy"), kPictureCsp);
        EXPECT_EQ(headerOf(c, "Cache-Control"), "no-store");
        EXPECT_EQ(c.sendLimit, kPictureSendLimit);
    }
    for (const char* name : {"pipe.png", "folder.jpg", "huge.png", "missing.png"}) {
        SCOPED_TRACE(name);
        const PictureAnswer c = answerPicture(d.at(name));
        EXPECT_FALSE(c.found);
        EXPECT_FALSE(c.file);
        EXPECT_EQ(c.size, 0);
        EXPECT_TRUE(c.headers.empty());
    }
}

TEST(PictureAnswer, BothHostsSendThePolicysHeadersAsTheyAre) {
    TempDir d;
    d.write("a.svg", "<svg/>");
    const std::string token(32, 'a');
    LoopbackHandlers h;
    h.localFile = [](const std::string& p) -> std::optional<platform::NativePath> {
        return platform::NativePath::fromSystem(p);
    };
    LoopbackServer server(token, std::move(h));
    const int port = server.start(0);
    ASSERT_GT(port, 0);
    const std::string request = "GET /file?token=" + token + "&path=" + percentEncode(d.native("a.svg")) +
                                " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
    RawReply r = rawRequest(port, request);
    ASSERT_EQ(r.status, 200);
    const PictureAnswer policy = answerPicture(d.at("a.svg"));
    ASSERT_TRUE(policy.found);
    for (const auto& [name, value] : policy.headers) {
        std::string lower = name;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(r.header(lower), value) << "browser mode: " << name;
    }
    EXPECT_EQ(r.body, "<svg/>");

    // The desktop window's scheme: exactly the policy's headers.
    SoupMessageHeaders* gtk = pictureResponseHeaders(policy);
    std::map<std::string, std::string> sent;
    soup_message_headers_foreach(
        gtk, [](const char* n, const char* v, gpointer into) { (*static_cast<std::map<std::string, std::string>*>(into))[n] = v; },
        &sent);
    soup_message_headers_unref(gtk);
    const std::map<std::string, std::string> want(policy.headers.begin(), policy.headers.end());
    EXPECT_EQ(sent, want);
}
