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
#include <ctime>
#include <vector>

namespace platform {

namespace {

bool waitWritable(int sock) {
    pollfd p{sock, POLLOUT, 0};
    for (;;) {
        int r = ::poll(&p, 1, -1);
        if (r > 0) return (p.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0 || (p.revents & POLLOUT);
        if (r < 0 && errno != EINTR) return false;
    }
}

// pread + send, for files that sendfile cannot take.
bool copyRange(int sock, int fd, int64_t offset, int64_t count) {
    std::vector<char> buf(256 * 1024);
    while (count > 0) {
        ssize_t n = ::pread(fd, buf.data(), static_cast<size_t>(std::min<int64_t>(count, buf.size())), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        for (ssize_t sent = 0; sent < n;) {
            ssize_t w = ::send(sock, buf.data() + sent, static_cast<size_t>(n - sent), MSG_NOSIGNAL);
            if (w < 0) {
                if (errno == EINTR) continue;
                if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitWritable(sock)) continue;
                return false;
            }
            sent += w;
        }
        offset += n;
        count -= n;
    }
    return true;
}

bool sendRange(int sock, int fd, int64_t offset, int64_t count) {
    bool first = true;
    while (count > 0) {
        off_t off = static_cast<off_t>(offset);
        size_t chunk = static_cast<size_t>(std::min<int64_t>(count, 1 << 30));
        ssize_t n = ::sendfile(sock, fd, &off, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitWritable(sock)) continue;
            if (first && (errno == EINVAL || errno == ENOSYS)) return copyRange(sock, fd, offset, count);
            return false;
        }
        if (n == 0) return false;  // the file is shorter than it was
        first = false;
        offset += n;
        count -= n;
    }
    return true;
}

}  // namespace

bool sendFileRange(intptr_t socket, FileHandle file, int64_t offset, int64_t count) {
    // sendfile has no MSG_NOSIGNAL: hold SIGPIPE back on this thread and take away the one that a
    // closed peer raised, unless one was already waiting before.
    sigset_t pipeSet, old, pending;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    sigpending(&pending);
    bool wasPending = sigismember(&pending, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
    bool ok = sendRange(static_cast<int>(socket), static_cast<int>(file), offset, count);
    if (!ok && !wasPending) {
        timespec zero{0, 0};
        while (::sigtimedwait(&pipeSet, nullptr, &zero) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return ok;
}

}  // namespace platform
