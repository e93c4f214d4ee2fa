#include "support/http_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>

TestServer::TestServer(std::string payload, NetworkPath path)
    : payload_(std::make_shared<const std::string>(std::move(payload))) {
    listen_ = platform::FileHandle(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int listening = listen_.fd();
    int one = 1;
    ::setsockopt(listening, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Both are taken over by the accepted connections.
    if (path.segmentBytes > 0) ::setsockopt(listening, IPPROTO_TCP, TCP_MAXSEG, &path.segmentBytes, sizeof(int));
    if (path.sendBufferBytes > 0)
        ::setsockopt(listening, SOL_SOCKET, SO_SNDBUF, &path.sendBufferBytes, sizeof(int));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(listening, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listening, 64);
    socklen_t len = sizeof a;
    ::getsockname(listening, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

TestServer::~TestServer() {
    stopping_ = true;
    ::shutdown(listen_.fd(), SHUT_RDWR);
    acceptor_.join();
    listen_.reset();
    std::vector<std::thread> conns;
    {
        std::lock_guard lk(mu_);
        for (int fd : fds_) ::shutdown(fd, SHUT_RDWR);
        conns.swap(conns_);
    }
    for (auto& t : conns) t.join();
}

std::string TestServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void TestServer::setPlan(std::function<Plan(const TestRequest&)> p) {
    std::lock_guard lk(mu_);
    plan_ = std::move(p);
}

void TestServer::setPayload(std::string payload) {
    std::lock_guard lk(mu_);
    payload_ = std::make_shared<const std::string>(std::move(payload));
}

std::vector<TestRequest> TestServer::requests() {
    std::lock_guard lk(mu_);
    return log_;
}

void TestServer::acceptLoop() {
    while (!stopping_) {
        platform::FileHandle conn(::accept4(listen_.fd(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!conn) {
            if (stopping_) return;
            continue;
        }
        std::lock_guard lk(mu_);
        fds_.push_back(conn.fd());
        peak_ = std::max(peak_, fds_.size());
        conns_.emplace_back([this, c = std::move(conn)]() mutable { serve(std::move(c)); });
    }
}

bool TestServer::sendAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool TestServer::sleepUnlessStopping(std::chrono::milliseconds d) {
    auto end = std::chrono::steady_clock::now() + d;
    while (std::chrono::steady_clock::now() < end) {
        if (stopping_) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !stopping_;
}

namespace {
TestRequest parseRequest(const std::string& head) {
    TestRequest r;
    std::istringstream in(head);
    std::string line;
    std::getline(in, line);
    std::istringstream first(line);
    first >> r.method >> r.target;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto c = line.find(':');
        if (c == std::string::npos) continue;
        std::string name = line.substr(0, c);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::tolower(ch); });
        std::string value = line.substr(c + 1);
        value.erase(0, value.find_first_not_of(' '));
        r.headers[name] = value;
    }
    auto it = r.headers.find("range");
    if (it != r.headers.end() && it->second.rfind("bytes=", 0) == 0) {
        std::string spec = it->second.substr(6);
        auto dash = spec.find('-');
        if (dash != std::string::npos && dash > 0) {
            r.hasRange = true;
            r.from = std::stoll(spec.substr(0, dash));
            std::string to = spec.substr(dash + 1);
            r.to = to.empty() ? -1 : std::stoll(to);
        }
    }
    return r;
}
}  // namespace

namespace {
std::string statusLine(int status, const Plan& plan) {
    std::string text = plan.reason;
    if (text.empty()) {
        switch (status) {
            case 200: text = "OK"; break;
            case 206: text = "Partial Content"; break;
            case 404: text = "Not Found"; break;
            default: text = "X";
        }
    }
    if (plan.noReason) text.clear();
    return "HTTP/1.1 " + std::to_string(status) + " " + text + "\r\n";
}
}  // namespace

// Each way out takes the descriptor off the list before closing it: the list is shut down at the
// end, and a closed number may by then belong to another connection.
void TestServer::serve(platform::FileHandle conn) {
    const int fd = conn.fd();
    std::string head;
    char buf[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        head.append(buf, static_cast<size_t>(n));
    }
    if (head.find("\r\n\r\n") == std::string::npos) {
        std::lock_guard lk(mu_);
        fds_.erase(std::remove(fds_.begin(), fds_.end(), fd), fds_.end());
        conn.reset();
        return;
    }
    TestRequest req = parseRequest(head);
    std::function<Plan(const TestRequest&)> planFn;
    std::shared_ptr<const std::string> held;  // the test may replace the payload meanwhile
    {
        std::lock_guard lk(mu_);
        log_.push_back(req);
        planFn = plan_;
        held = payload_;
    }
    Plan plan = planFn ? planFn(req) : Plan{};
    if (plan.hang || plan.endlessHeaders) {
        if (plan.endlessHeaders && sendAll(fd, "HTTP/1.1 200 OK\r\n", 17)) {
            std::string line(1000, 'x');
            for (int64_t i = 0; !stopping_; ++i) {
                std::string h = "X-Fill-" + std::to_string(i) + ": " + line + "\r\n";
                if (!sendAll(fd, h.data(), h.size())) break;
                fill_ += static_cast<int64_t>(h.size());
            }
        }
        while (sleepUnlessStopping(std::chrono::milliseconds(20))) {
            pollfd p{fd, POLLRDHUP, 0};
            if (::poll(&p, 1, 0) > 0) break;  // the client left
        }
        std::lock_guard lk(mu_);
        fds_.erase(std::remove(fds_.begin(), fds_.end(), fd), fds_.end());
        conn.reset();
        return;
    }

    std::string out;
    std::string_view body;
    int64_t bodyStart = -1;  // payload offset of the body's first byte, when the body is the payload's
    const std::string& payload = *held;
    int64_t total = static_cast<int64_t>(payload.size());
    if (!plan.redirectTo.empty()) {
        out = "HTTP/1.1 302 Found\r\nLocation: " + plan.redirectTo + "\r\nContent-Length: 0\r\n";
    } else if (!plan.body.empty()) {
        int status = plan.status ? plan.status : 200;
        out = statusLine(status, plan);
        body = plan.body;
        if (plan.sendLength) out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    } else {
        bool ranged = req.hasRange && !plan.ignoreRange && req.from < total;
        int64_t from = 0, to = total - 1;
        if (ranged) {
            from = req.from;
            to = req.to < 0 ? total - 1 : std::min(req.to, total - 1);
        }
        int64_t last = std::min(to + plan.extraBytes, total - 1);
        body = std::string_view(payload).substr(static_cast<size_t>(from), static_cast<size_t>(last - from + 1));
        bodyStart = from;
        int status = plan.status ? plan.status : (ranged ? 206 : 200);
        out = statusLine(status, plan);
        if (plan.acceptRanges) out += "Accept-Ranges: bytes\r\n";
        if (ranged || !plan.contentRange.empty()) {
            std::string cr = plan.contentRange.empty()
                                 ? "bytes " + std::to_string(from) + "-" + std::to_string(to) + "/" +
                                       (plan.unknownTotal ? std::string("*") : std::to_string(total))
                                 : plan.contentRange;
            out += "Content-Range: " + cr + "\r\n";
        }
        if (plan.sendLength)
            out += "Content-Length: " +
                   (plan.contentLength.empty() ? std::to_string(last - from + 1) : plan.contentLength) + "\r\n";
    }
    if (!plan.contentType.empty()) out += "Content-Type: " + plan.contentType + "\r\n";
    for (const auto& h : plan.headers) out += h + "\r\n";
    out += "Connection: close\r\n\r\n";
    bool ok = sendAll(fd, out.data(), out.size());
    if (req.method == "HEAD") body = {};

    size_t pos = 0;
    auto t0 = std::chrono::steady_clock::now();
    auto clientLeft = [fd] {
        pollfd p{fd, POLLRDHUP, 0};
        return ::poll(&p, 1, 0) > 0;
    };
    std::string altered;
    while (ok && pos < body.size()) {
        if (plan.holdAfter >= 0 && static_cast<int64_t>(pos) >= plan.holdAfter && plan.hold) {
            while (plan.hold() && !clientLeft() && sleepUnlessStopping(std::chrono::milliseconds(5))) {
            }
            if (stopping_ || clientLeft()) break;
            plan.holdAfter = -1;
        }
        if (plan.stallAfter >= 0 && static_cast<int64_t>(pos) >= plan.stallAfter) {
            while (sleepUnlessStopping(std::chrono::milliseconds(50))) {
            }
            break;
        }
        if (plan.dropAfter >= 0 && static_cast<int64_t>(pos) >= plan.dropAfter) break;
        size_t chunk = std::min<size_t>(body.size() - pos, 64 * 1024);
        if (plan.stallAfter >= 0) chunk = std::min<size_t>(chunk, static_cast<size_t>(plan.stallAfter) - pos);
        if (plan.dropAfter >= 0) chunk = std::min<size_t>(chunk, static_cast<size_t>(plan.dropAfter) - pos);
        if (plan.holdAfter >= 0 && static_cast<int64_t>(pos) < plan.holdAfter)
            chunk = std::min<size_t>(chunk, static_cast<size_t>(plan.holdAfter) - pos);
        if (plan.bytesPerSecond > 0) {
            chunk = std::min<size_t>(chunk, static_cast<size_t>(std::max<int64_t>(plan.bytesPerSecond / 20, 1)));
            auto due = t0 + std::chrono::microseconds(static_cast<int64_t>(pos * 1e6 / plan.bytesPerSecond));
            auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
            if (wait.count() > 0 && !sleepUnlessStopping(wait)) break;
        }
        const char* piece = body.data() + pos;
        int64_t alterAt = plan.alterFrom && bodyStart >= 0 ? plan.alterFrom() : -1;
        if (alterAt >= 0 && bodyStart + static_cast<int64_t>(pos + chunk) > alterAt) {
            altered.assign(piece, chunk);
            for (size_t i = 0; i < chunk; ++i)
                if (bodyStart + static_cast<int64_t>(pos + i) >= alterAt) altered[i] = static_cast<char>(~altered[i]);
            piece = altered.data();
        }
        ok = sendAll(fd, piece, chunk);
        if (ok) {
            pos += chunk;
            sent_ += static_cast<int64_t>(chunk);
        }
    }
    std::lock_guard lk(mu_);
    fds_.erase(std::remove(fds_.begin(), fds_.end(), fd), fds_.end());
    ::shutdown(fd, SHUT_WR);
    conn.reset();
}

std::string makePayload(size_t n, uint32_t seed) {
    std::string s(n, '\0');
    uint32_t x = seed * 2654435761u + 12345;
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        s[i] = static_cast<char>(x);
    }
    return s;
}

std::string sha256Hex(const std::string& bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_sha256(), nullptr);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < len; ++i) {
        out += hex[md[i] >> 4];
        out += hex[md[i] & 15];
    }
    return out;
}
