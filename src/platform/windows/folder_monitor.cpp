// ReadDirectoryChangesW on the watched folder, overlapped, with an event that a waiter and a
// closing thread share.
#include "platform/folder_monitor.h"

#include <windows.h>

#include <atomic>
#include <mutex>

#include "platform/windows/text_wide.h"
#include "platform/windows/win_error.h"

namespace platform {

struct FolderMonitor {
    HANDLE ioDone = nullptr;  // the overlapped read's event
    HANDLE wake = nullptr;    // set once to close
    std::mutex mu;            // guards the watch below
    HANDLE folder = INVALID_HANDLE_VALUE;
    OVERLAPPED ov{};
    bool pending = false;
    alignas(DWORD) char buf[64 * 1024];
    std::atomic<bool> closed{false};
};

namespace {

constexpr DWORD kChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_ATTRIBUTES |
                           FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_CREATION;

// Starts the next read of changes (caller holds mu).
bool arm(FolderMonitor& m) {
    m.ov = OVERLAPPED{};
    m.ov.hEvent = m.ioDone;
    m.pending = ReadDirectoryChangesW(m.folder, m.buf, sizeof m.buf, FALSE, kChanges, nullptr, &m.ov, nullptr);
    return m.pending;
}

// Ends the current watch (caller holds mu): its read is cancelled and waited for, so the buffer is
// free again.
void unwatch(FolderMonitor& m) {
    if (m.folder == INVALID_HANDLE_VALUE) return;
    if (m.pending) {
        CancelIoEx(m.folder, &m.ov);
        DWORD n;
        GetOverlappedResult(m.folder, &m.ov, &n, TRUE);
        m.pending = false;
    }
    CloseHandle(m.folder);
    m.folder = INVALID_HANDLE_VALUE;
    ResetEvent(m.ioDone);
}

// Takes a finished read (caller holds mu); true when it reported changes, or lost them (an
// overflowing burst reports no entries), or the folder went away.
bool takeCompletion(FolderMonitor& m) {
    if (!m.pending) return false;
    DWORD n = 0;
    if (!GetOverlappedResult(m.folder, &m.ov, &n, FALSE)) {
        DWORD e = GetLastError();
        if (e == ERROR_IO_INCOMPLETE) return false;
        m.pending = false;
        ResetEvent(m.ioDone);
        if (e == ERROR_OPERATION_ABORTED) return false;
        return true;  // the folder is gone or cannot be read any more: one last change
    }
    m.pending = false;
    // Every change that has come in since is taken with it: the reads that are ready at once.
    while (arm(m)) {
        DWORD more = 0;
        if (!GetOverlappedResult(m.folder, &m.ov, &more, FALSE)) break;
        m.pending = false;
    }
    return true;
}

}  // namespace

void FolderMonitorDeleter::operator()(FolderMonitor* m) const {
    if (!m) return;
    {
        std::lock_guard lk(m->mu);
        unwatch(*m);
    }
    if (m->ioDone) CloseHandle(m->ioDone);
    if (m->wake) CloseHandle(m->wake);
    delete m;
}

FolderMonitorPtr openFolderMonitor() {
    FolderMonitorPtr m(new FolderMonitor);
    m->ioDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m->wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!m->ioDone || !m->wake) return nullptr;
    return m;
}

Status watchNativeFolder(FolderMonitor& m, const NativePath& folder) {
    const std::string& nativeFolder = folder.text();
    std::lock_guard lk(m.mu);
    unwatch(m);
    if (nativeFolder.empty()) return {};
    if (nativeFolder.find('\0') != std::string::npos) return std::errc::invalid_argument;
    // Shared for deletion: watching a folder must not stop anyone from removing or renaming it.
    m.folder = CreateFileW(win::systemPath(nativeFolder).c_str(), FILE_LIST_DIRECTORY,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (m.folder == INVALID_HANDLE_VALUE) return win::lastWinError();
    if (!arm(m)) {
        std::error_code e = win::lastWinError();
        unwatch(m);
        return e;
    }
    return {};
}

MonitorWait waitForFolderChange(FolderMonitor& m, int timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        if (m.closed) return MonitorWait::closed;
        DWORD wait = INFINITE;
        if (timeoutMs >= 0) {
            ULONGLONG now = GetTickCount64();
            wait = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
        }
        HANDLE events[2] = {m.wake, m.ioDone};
        DWORD r = WaitForMultipleObjects(2, events, FALSE, wait);
        if (m.closed || r == WAIT_OBJECT_0) {
            m.closed = true;
            return MonitorWait::closed;
        }
        if (r != WAIT_OBJECT_0 + 1) return MonitorWait::timedOut;
        std::lock_guard lk(m.mu);
        if (takeCompletion(m)) return MonitorWait::changed;
        // The event belonged to a watch that was replaced meanwhile: wait on for the new one.
        if (!m.pending) ResetEvent(m.ioDone);
    }
}

void closeFolderMonitor(FolderMonitor& m) {
    m.closed = true;
    SetEvent(m.wake);
}

}  // namespace platform
