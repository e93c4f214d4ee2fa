#include "platform/folder_monitor.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "platform/file_handle.h"
#include "util/mutex.h"

namespace platform {

struct FolderMonitor {
    FileHandle inotify;
    FileHandle wake;  // eventfd: written once to close
    util::Mutex mu;
    int watch GUARDED_BY(mu) = -1;
    std::atomic<bool> closed{false};
};

void FolderMonitorDeleter::operator()(FolderMonitor* m) const {
    if (!m) return;
    delete m;
}

FolderMonitorPtr openFolderMonitor() {
    FolderMonitorPtr m(new FolderMonitor);
    m->inotify = FileHandle(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    m->wake = FileHandle(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!m->inotify || !m->wake) return nullptr;
    return m;
}

Status watchNativeFolder(FolderMonitor& m, const NativePath& folder) {
    const std::string& nativeFolder = folder.text();
    util::MutexLock lk(m.mu);
    if (m.watch >= 0) ::inotify_rm_watch(m.inotify.fd(), m.watch);
    m.watch = -1;
    if (nativeFolder.empty()) return {};
    if (nativeFolder.find('\0') != std::string::npos) return std::errc::invalid_argument;
    // Contents and the folder's own disappearance; IN_ONLYDIR refuses a file.
    constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB |
                               IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    m.watch = ::inotify_add_watch(m.inotify.fd(), nativeFolder.c_str(), kMask);
    return statusOf(m.watch >= 0);
}

namespace {

// Reads every queued event; true when any concerns the folder watched now (events of a folder
// watched before may still be queued) or the queue overflowed.
bool drain(FolderMonitor& m) {
    alignas(inotify_event) char buf[16384];
    bool any = false;
    for (;;) {
        ssize_t n = ::read(m.inotify.fd(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return any;  // EAGAIN: the queue is empty
        int watch;
        {
            util::MutexLock lk(m.mu);
            watch = m.watch;
        }
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
            if ((ev->wd == watch && watch >= 0) || (ev->mask & IN_Q_OVERFLOW)) any = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
        }
    }
}

}  // namespace

MonitorWait waitForFolderChange(FolderMonitor& m, int timeoutMs) {
    if (m.closed) return MonitorWait::closed;
    pollfd fds[2] = {{m.inotify.fd(), POLLIN, 0}, {m.wake.fd(), POLLIN, 0}};
    int r;
    do r = ::poll(fds, 2, timeoutMs);
    while (r < 0 && errno == EINTR);
    if (m.closed || (fds[1].revents & POLLIN)) {
        m.closed = true;
        return MonitorWait::closed;
    }
    if (r > 0 && (fds[0].revents & POLLIN) && drain(m)) return MonitorWait::changed;
    return MonitorWait::timedOut;
}

void closeFolderMonitor(FolderMonitor& m) {
    m.closed = true;
    uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(m.wake.fd(), &one, sizeof one);
}

}  // namespace platform
