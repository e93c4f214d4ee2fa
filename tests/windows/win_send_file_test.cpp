// Streaming file ranges to loopback sockets on Windows: TransmitFile for whole ranges, and the
// steps of a non-blocking socket that stops taking bytes.
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <chrono>
#include <thread>

#include "platform/file_io.h"
#include "platform/send_file.h"
#include "win_temp_dir.h"

using namespace platform;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

struct Connection {
    asio::io_context io;
    tcp::socket sender{io}, receiver{io};
    Connection() {
        tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
        sender.connect(acceptor.local_endpoint());
        acceptor.accept(receiver);
    }
    std::string receive(size_t n) {
        std::string out(n, '\0');
        asio::read(receiver, asio::buffer(out));
        return out;
    }
};

std::string pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return s;
}

struct ReadOnlyFile {
    FileHandle f;
    int64_t size = 0;
    explicit ReadOnlyFile(const NativePath& path) {
        if (auto opened = openRegularForRead(path)) {
            f = std::move(opened->handle);
            size = opened->size;
        }
    }
};

}  // namespace

TEST(WinSendFile, WholeRangesThroughTransmitFile) {
    WinTempDir dir;
    const std::string bytes = pattern(3 << 20);
    dir.write("media.bin", bytes);
    ReadOnlyFile file(dir.path("media.bin"));
    ASSERT_TRUE(file.f);
    Connection c;
    std::string got;
    std::thread reader([&] { got = c.receive(1000 + (2 << 20)); });
    ASSERT_TRUE(sendFileRange(c.sender.native_handle(), file.f, 12345, 1000));
    ASSERT_TRUE(sendFileRange(c.sender.native_handle(), file.f, 1 << 20, 2 << 20));
    reader.join();
    EXPECT_EQ(got.substr(0, 1000), bytes.substr(12345, 1000));
    EXPECT_TRUE(got.substr(1000) == bytes.substr(1 << 20, 2 << 20));
    // A range past the end of the file fails instead of sending less.
    EXPECT_FALSE(sendFileRange(c.sender.native_handle(), file.f, bytes.size() - 10, 20));
}

TEST(WinSendFile, StepsOfANonBlockingSocket) {
    WinTempDir dir;
    const std::string bytes = pattern(64 << 20);
    dir.write("big.bin", bytes);
    ReadOnlyFile file(dir.path("big.bin"));
    ASSERT_TRUE(file.f);
    Connection c;
    c.sender.non_blocking(true);
    auto first = sendFileSome(c.sender.native_handle(), file.f, 0, 1000, 400);
    EXPECT_EQ(first.sent, 400);
    EXPECT_FALSE(first.blocked || first.failed);
    EXPECT_EQ(c.receive(400), bytes.substr(0, 400));
    // Nobody reads: the socket's buffers fill and the step says so.
    int64_t offset = 400;
    SendStep step;
    do {
        step = sendFileSome(c.sender.native_handle(), file.f, offset, bytes.size() - offset, 8 << 20);
        offset += step.sent;
    } while (!step.blocked && !step.failed && offset < static_cast<int64_t>(bytes.size()));
    ASSERT_TRUE(step.blocked);
    EXPECT_FALSE(step.failed);
    EXPECT_LT(offset, static_cast<int64_t>(bytes.size()));
    EXPECT_TRUE(c.receive(static_cast<size_t>(offset - 400)) == bytes.substr(400, offset - 400));
    // A peer that went away fails the step.
    c.receiver.close();
    SendStep gone;
    for (int i = 0; i < 100 && !gone.failed; ++i)
        gone = sendFileSome(c.sender.native_handle(), file.f, offset, 1 << 20, 1 << 20);
    EXPECT_TRUE(gone.failed);
}

TEST(WinSendFile, AHeadAndAFileGiveUpOnAReaderThatTakesNothing) {
    WinTempDir dir;
    const std::string bytes = pattern(64 << 20);
    dir.write("big.bin", bytes);
    ReadOnlyFile file(dir.path("big.bin"));
    ASSERT_TRUE(file.f);
    Connection c;
    c.sender.non_blocking(true);
    const std::string head = "HTTP/1.1 200 OK\r\n\r\n";
    std::string got;
    std::thread reader([&] { got = c.receive(head.size() + (3 << 20)); });
    EXPECT_TRUE(sendHeadAndFile(c.sender.native_handle(), head, file.f, 5, 3 << 20, std::chrono::seconds(60)));
    reader.join();
    EXPECT_EQ(got.substr(0, head.size()), head);
    EXPECT_TRUE(got.substr(head.size()) == bytes.substr(5, 3 << 20));
    // Nobody reads the rest: the call gives up after the stall limit instead of waiting for ever.
    EXPECT_FALSE(sendHeadAndFile(c.sender.native_handle(), head, file.f, 0, bytes.size(), std::chrono::milliseconds(300)));
}
