#include "platform/send_file.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <vector>

namespace platform {

namespace {

// Waits until the socket takes bytes again; false when it failed or `timeoutMs` (-1: no limit)
// went by first.
bool waitWritable(int sock, int timeoutMs = -1) {
    pollfd p{sock, POLLOUT, 0};
    for (;;) {
        int r = ::poll(&p, 1, timeoutMs);
        if (r > 0) return (p.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0 || (p.revents & POLLOUT);
        if (r == 0) return false;
        if (r < 0 && errno != EINTR) return false;
    }
}

// pread + send, for files that sendfile cannot take.
bool copyRange(int sock, int fd, int64_t offset, int64_t count, int timeoutMs) {
    std::vector<char> buf(256 * 1024);
    while (count > 0) {
        ssize_t n = ::pread(fd, buf.data(), static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(buf.size()))), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        for (ssize_t sent = 0; sent < n;) {
            ssize_t w = ::send(sock, buf.data() + sent, static_cast<size_t>(n - sent), MSG_NOSIGNAL);
            if (w < 0) {
                if (errno == EINTR) continue;
                if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitWritable(sock, timeoutMs)) continue;
                return false;
            }
            sent += w;
        }
        offset += n;
        count -= n;
    }
    return true;
}

bool sendRange(int sock, int fd, int64_t offset, int64_t count, int timeoutMs = -1) {
    bool first = true;
    while (count > 0) {
        off_t off = static_cast<off_t>(offset);
        size_t chunk = static_cast<size_t>(std::min<int64_t>(count, 1 << 30));
        ssize_t n = ::sendfile(sock, fd, &off, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitWritable(sock, timeoutMs)) continue;
            if (first && (errno == EINVAL || errno == ENOSYS)) return copyRange(sock, fd, offset, count, timeoutMs);
            return false;
        }
        if (n == 0) return false;  // the file is shorter than it was
        first = false;
        offset += n;
        count -= n;
    }
    return true;
}

sigset_t pipeSignal() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}

// Takes away a SIGPIPE held back on this thread.
void discardHeldPipeSignal() {
    sigset_t set = pipeSignal();
    timespec zero{0, 0};
    while (::sigtimedwait(&set, nullptr, &zero) < 0 && errno == EINTR) {
    }
}

// sendfile has no MSG_NOSIGNAL: while it runs, SIGPIPE is held back on this thread, and the one
// that a closed peer raised is taken away again, unless one was already waiting before.
struct PipeSignalHeld {
    sigset_t old{};
    bool wasPending = false;
    PipeSignalHeld() {
        sigset_t pending, set = pipeSignal();
        sigpending(&pending);
        wasPending = sigismember(&pending, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &set, &old);
    }
    void discardRaised() {
        if (!wasPending) discardHeldPipeSignal();
    }
    ~PipeSignalHeld() { pthread_sigmask(SIG_SETMASK, &old, nullptr); }
};

// sendFileSome runs step after step on the threads that serve sockets: SIGPIPE is held back on
// such a thread from its first step until the thread ends, one mask change per thread instead of
// three calls per step, and the one that a closed peer raised is taken away again.
void holdPipeSignalOnThisThread() {
    thread_local bool held = false;
    if (held) return;
    sigset_t set = pipeSignal();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    held = true;
}

// pread + send of one buffer, for files that sendfile cannot take.
ssize_t copySome(int sock, int fd, int64_t offset, int64_t count) {
    char buf[64 * 1024];
    ssize_t n;
    do n = ::pread(fd, buf, static_cast<size_t>(std::min<int64_t>(count, sizeof buf)), offset);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
        errno = n == 0 ? EIO : errno;  // a file shorter than it was
        return -1;
    }
    ssize_t w;
    // MSG_DONTWAIT makes a full socket return EAGAIN even if the socket itself is in blocking
    // mode. Bytes read but not accepted are simply read again, because the caller advances only by
    // the returned count.
    do w = ::send(sock, buf, static_cast<size_t>(n), MSG_NOSIGNAL | MSG_DONTWAIT);
    while (w < 0 && errno == EINTR);
    return w;
}

}  // namespace

bool sendFileRange(intptr_t socket, const FileHandle& file, int64_t offset, int64_t count) {
    PipeSignalHeld held;
    bool ok = sendRange(static_cast<int>(socket), file.fd(), offset, count);
    if (!ok) held.discardRaised();
    return ok;
}

bool sendHeadAndFile(intptr_t socket, std::string_view head, const FileHandle& file, int64_t offset, int64_t count,
                     std::chrono::milliseconds stall) {
    const int sock = static_cast<int>(socket);
    const int timeoutMs = static_cast<int>(std::clamp<int64_t>(stall.count(), 0, INT32_MAX));
    for (size_t sent = 0; sent < head.size();) {
        ssize_t w = ::send(sock, head.data() + sent, head.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w < 0) {
            if (errno == EINTR) continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitWritable(sock, timeoutMs)) continue;
            return false;
        }
        sent += static_cast<size_t>(w);
    }
    if (!file || count == 0) return true;
    PipeSignalHeld held;
    bool ok = sendRange(sock, file.fd(), offset, count, timeoutMs);
    if (!ok) held.discardRaised();
    return ok;
}

SendStep sendFileSome(intptr_t socket, const FileHandle& file, int64_t offset, int64_t count, int64_t limit) {
    int sock = static_cast<int>(socket), fd = file.fd();
    SendStep step;
    int64_t want = std::min(count, limit);
    holdPipeSignalOnThisThread();
    bool copying = false;
    while (step.sent < want) {
        int64_t left = want - step.sent;
        ssize_t n;
        if (!copying) {
            off_t off = static_cast<off_t>(offset + step.sent);
            n = ::sendfile(sock, fd, &off, static_cast<size_t>(std::min<int64_t>(left, 1 << 30)));
            if (n < 0 && (errno == EINVAL || errno == ENOSYS)) {
                copying = true;
                continue;
            }
            if (n == 0) errno = EIO;  // the file is shorter than it was
        } else {
            n = copySome(sock, fd, offset + step.sent, left);
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            step.blocked = true;
            break;
        }
        if (n <= 0) {
            step.failed = true;
            discardHeldPipeSignal();
            break;
        }
        step.sent += n;
    }
    return step;
}

}  // namespace platform
