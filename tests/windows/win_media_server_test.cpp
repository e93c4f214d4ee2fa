// The media server on Windows, where a socket belongs to the completion port of the loop it was
// accepted into: connections one after another stay on the accepting loop, connections at once go
// to the other loop while the first is sending a file, and every one is answered.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include <boost/asio.hpp>

#include "media/media_server.h"
#include "platform/paths.h"
#include "support/percent_encode.h"
#include "win_temp_dir.h"

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

const std::string kToken = "0123456789abcdef0123456789abcdef";

// One request on a new connection; the whole answer, head and body.
std::string fetch(int port, const std::string& target) {
    asio::io_context io;
    tcp::socket s(io);
    s.connect(tcp::endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)));
    std::string req = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                      "\r\nRange: bytes=2-5\r\nConnection: close\r\n\r\n";
    asio::write(s, asio::buffer(req));
    std::string out;
    boost::system::error_code ec;
    char buf[4096];
    for (size_t n; (n = s.read_some(asio::buffer(buf), ec)) > 0 || !ec;) out.append(buf, n);
    return out;
}

}  // namespace

TEST(WinMediaServer, EveryConnectionIsAnsweredOnEitherLoop) {
    WinTempDir dir;
    dir.write("clip.mp4", "0123456789");
    media::MediaServer server = media::startMediaServer(kToken, {19850, 19899});
    ASSERT_NE(server.port, 0) << "no port could be opened";
    const std::string target = "/file?path=" + percentEncode(platform::toWindows(dir.path("clip.mp4"))) + "&token=" + kToken;
    // In a row: each is answered on the accepting loop.
    for (int i = 0; i < 6; ++i) {
        std::string answer = fetch(server.port, target);
        EXPECT_EQ(answer.rfind("HTTP/1.1 206", 0), 0u) << answer;
        EXPECT_EQ(answer.substr(answer.size() - 4), "2345") << answer;
    }
    // At once.
    std::vector<std::future<std::string>> many;
    for (int i = 0; i < 8; ++i) many.push_back(std::async(std::launch::async, [&] { return fetch(server.port, target); }));
    for (auto& f : many) {
        std::string answer = f.get();
        EXPECT_EQ(answer.substr(answer.size() - 4), "2345") << answer;
    }
    media::stopMediaServer(server);
}
