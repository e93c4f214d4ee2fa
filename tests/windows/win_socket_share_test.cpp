// A listening socket shared through a second handle on Windows: each handle accepts, the copy
// outlives the original handle, and no child process inherits the copy.
#include <gtest/gtest.h>

#include <boost/asio.hpp>

#include "platform/socket_share.h"

using namespace platform;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// Connects a client to `at`, lets `accept` take the connection and reads the client's bytes
// from the accepted socket through `read`.
template <typename Accept, typename Read>
void arrives(asio::io_context& io, const tcp::endpoint& at, const std::string& hello, Accept accept, Read read) {
    tcp::socket client(io);
    client.connect(at);
    asio::write(client, asio::buffer(hello));
    auto served = accept();
    EXPECT_EQ(read(served, hello.size()), hello);
}

// A connection accepted on a raw socket handle, read with plain Winsock calls.
std::string readRaw(SOCKET s, size_t n) {
    std::string got(n, '\0');
    size_t at = 0;
    while (at < n) {
        int r = recv(s, got.data() + at, static_cast<int>(n - at), 0);
        if (r <= 0) break;
        at += static_cast<size_t>(r);
    }
    closesocket(s);
    got.resize(at);
    return got;
}

}  // namespace

// The copy is one handle more of the same socket, so it is tied to the completion port the first
// handle was registered with: it is used here with blocking Winsock calls, not a second io_context.
TEST(WinSocketShare, BothHandlesAcceptFromOneListener) {
    asio::io_context io;
    tcp::acceptor first(io, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    const tcp::endpoint at = first.local_endpoint();
    intptr_t copy = duplicateSocket(static_cast<intptr_t>(first.native_handle()));
    ASSERT_NE(copy, -1);
    const SOCKET shared = static_cast<SOCKET>(copy);
    DWORD flags = 0;
    ASSERT_TRUE(GetHandleInformation(reinterpret_cast<HANDLE>(copy), &flags));
    EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u);

    auto acceptFirst = [&] {
        tcp::socket s(io);
        first.accept(s);
        return s;
    };
    auto readAsio = [](tcp::socket& s, size_t n) {
        std::string got(n, '\0');
        asio::read(s, asio::buffer(got));
        return got;
    };
    auto acceptCopy = [&] { return accept(shared, nullptr, nullptr); };
    auto readCopy = [](SOCKET s, size_t n) {
        EXPECT_NE(s, INVALID_SOCKET) << WSAGetLastError();
        return s == INVALID_SOCKET ? std::string() : readRaw(s, n);
    };
    arrives(io, at, "to the first", acceptFirst, readAsio);
    arrives(io, at, "to the copy", acceptCopy, readCopy);
    // The socket listens until its last handle is closed.
    first.close();
    arrives(io, at, "after the first closed", acceptCopy, readCopy);
    closesocket(shared);

    EXPECT_EQ(duplicateSocket(static_cast<intptr_t>(INVALID_SOCKET)), -1);
}
