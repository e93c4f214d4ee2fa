#include "platform/handoff_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/env.h"
#include "platform/file_handle.h"

namespace platform {
namespace {

// The folder of the channels: made for the user alone, and used only while it is the user's own
// and closed to everyone else (a folder someone else made in a shared temporary folder is not).
Result<std::string> channelFolder(bool make) {
    // Not the temporary folder of TMPDIR: the program and the helper the browser starts must
    // meet, whatever temporary folder each was given.
    std::string base = env("XDG_RUNTIME_DIR");
    if (base.empty()) base = "/tmp";
    std::string dir = base + "/oskeli-file-explorer-" + std::to_string(::getuid());
    if (make && ::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return lastError();
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) return lastError();
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) return std::errc::permission_denied;
    return dir;
}

Result<sockaddr_un> channelAddress(const std::string& channel, bool make) {
    if (channel.empty() || channel.find('/') != std::string::npos) return std::errc::invalid_argument;
    auto dir = channelFolder(make);
    if (!dir) return dir.error();
    std::string path = *dir + "/" + channel;
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    if (path.size() >= sizeof a.sun_path) return std::errc::filename_too_long;
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    return a;
}

// Waits until the socket can be read or written, at most until `deadline`.
bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, events, 0};
        int n = ::poll(&p, 1, static_cast<int>(left.count()));
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
    }
}

bool writeAll(int fd, const std::string& bytes, std::chrono::steady_clock::time_point deadline) {
    size_t at = 0;
    while (at < bytes.size()) {
        if (!waitFor(fd, POLLOUT, deadline)) return false;
        ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        at += static_cast<size_t>(n);
    }
    return true;
}

// Everything up to the other side's end of writing, at most kMostHandoffBytes.
Result<std::string> readAll(int fd, std::chrono::steady_clock::time_point deadline) {
    std::string out;
    char buf[16384];
    for (;;) {
        if (!waitFor(fd, POLLIN, deadline)) return std::errc::timed_out;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) return lastError();
        if (n == 0) return out;
        if (out.size() + static_cast<size_t>(n) > kMostHandoffBytes) return std::errc::message_size;
        out.append(buf, static_cast<size_t>(n));
    }
}

class SocketListener final : public HandoffListener {
public:
    SocketListener(FileHandle fd, std::string path, std::function<std::string(const std::string&)> answer)
        : fd_(std::move(fd)), path_(std::move(path)), answer_(std::move(answer)) {
        thread_ = std::thread([this] { loop(); });
    }
    ~SocketListener() override {
        stop_ = true;
        ::shutdown(fd_.fd(), SHUT_RDWR);  // wakes the accept
        thread_.join();
        fd_.reset();
        ::unlink(path_.c_str());
    }

private:
    void loop() {
        while (!stop_) {
            FileHandle conn(::accept4(fd_.fd(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (!conn) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return;
            }
            const int c = conn.fd();
            ucred who{};
            socklen_t len = sizeof who;
            if (::getsockopt(c, SOL_SOCKET, SO_PEERCRED, &who, &len) != 0 || who.uid != ::getuid()) continue;
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            auto message = readAll(c, deadline);
            if (!message) continue;
            writeAll(c, answer_(*message), deadline);
        }
    }

    FileHandle fd_;
    std::string path_;
    std::function<std::string(const std::string&)> answer_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

Result<FileHandle> connectTo(const sockaddr_un& a) {
    FileHandle fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) return lastError();
    if (::connect(fd.fd(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) return lastError();
    return fd;
}

}  // namespace

Result<std::unique_ptr<HandoffListener>> listenForHandoffs(const std::string& channel,
                                                           std::function<std::string(const std::string&)> answer) {
    auto a = channelAddress(channel, true);
    if (!a) return a.error();
    FileHandle fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) return lastError();
    if (::bind(fd.fd(), reinterpret_cast<const sockaddr*>(&*a), sizeof *a) != 0) {
        if (errno != EADDRINUSE) return lastError();
        // A program of this profile listens already, or one that ended left its socket behind.
        if (connectTo(*a)) return std::errc::file_exists;
        ::unlink(a->sun_path);
        if (::bind(fd.fd(), reinterpret_cast<const sockaddr*>(&*a), sizeof *a) != 0) return lastError();
    }
    if (::listen(fd.fd(), 8) != 0) return lastError();
    return std::unique_ptr<HandoffListener>(new SocketListener(std::move(fd), a->sun_path, std::move(answer)));
}

Result<std::string> sendHandoff(const std::string& channel, const std::string& message, int timeoutMs) {
    if (message.size() > kMostHandoffBytes) return std::errc::message_size;
    auto a = channelAddress(channel, false);
    if (!a) return a.error();
    auto conn = connectTo(*a);
    if (!conn) return conn.error();
    const int fd = conn->fd();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!writeAll(fd, message, deadline)) return std::errc::timed_out;
    ::shutdown(fd, SHUT_WR);
    return readAll(fd, deadline);
}

}  // namespace platform
