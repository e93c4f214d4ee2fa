// ReadDirectoryChangesW on the watched folder, overlapped, with an event that a waiter and a
// closing thread share. The folder's handle is registered for removal notices of its volume: it is
// closed when the volume is about to be removed ("Safely remove" would fail while it is open) and
// opened again when the removal is called off.
#include "platform/folder_monitor.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>

#include "platform/windows/device_notices.h"
#include "platform/windows/folder_monitor_state.h"
#include "platform/windows/text_wide.h"
#include "platform/windows/win_error.h"

namespace platform {

struct FolderMonitor {
    HANDLE ioDone = nullptr;  // the overlapped read's event
    HANDLE wake = nullptr;    // set once to close
    HANDLE noticed = nullptr; // set when a removal notice calls for a look at the folder
    std::mutex watchMu;       // one change of watch at a time; never held by the notices' thread
    win::DeviceWatch device = 0;  // under watchMu
    std::mutex mu;            // guards the watch below
    HANDLE folder = INVALID_HANDLE_VALUE;
    std::string path;         // the folder watched, also while let go for a removal
    bool released = false;    // let go for a removal that may yet be called off
    bool lost = false;        // changes may have been missed: the next wait reports one
    OVERLAPPED ov{};
    bool pending = false;
    alignas(DWORD) char buf[64 * 1024];
    std::atomic<bool> closed{false};
};

namespace {

// Shared for deletion: watching a folder must not stop anyone from removing or renaming it.
HANDLE openWatched(const std::string& nativeFolder) {
    return CreateFileW(win::systemPath(nativeFolder).c_str(), FILE_LIST_DIRECTORY,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
}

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

// A removal notice for the watched folder's volume, on the notices' thread.
void onDeviceNotice(FolderMonitor& m, win::DeviceNotice notice, win::DeviceWatch device) {
    std::lock_guard lk(m.mu);
    switch (notice) {
        case win::DeviceNotice::release:
            if (m.folder == INVALID_HANDLE_VALUE) return;
            unwatch(m);
            m.released = true;
            return;
        case win::DeviceNotice::reopen:
            if (!m.released) return;
            m.released = false;
            m.folder = openWatched(m.path);
            if (m.folder != INVALID_HANDLE_VALUE && !arm(m)) unwatch(m);
            if (m.folder != INVALID_HANDLE_VALUE) win::rewatchDevice(device, m.folder);
            break;
        case win::DeviceNotice::gone:
            unwatch(m);
            m.released = false;
            win::unwatchDevice(device);  // the volume is gone: nothing more will come for it
            break;
        case win::DeviceNotice::none: return;
    }
    // Whatever changed while the folder was let go, or its going away, is one change.
    m.lost = true;
    SetEvent(m.noticed);
}

// Ends the removal notices of the watch (caller holds watchMu, not mu: a notice being handled
// takes mu, and the end waits for it).
void unwatchDeviceOf(FolderMonitor& m) {
    win::unwatchDevice(m.device);
    m.device = 0;
}

}  // namespace

namespace win {

bool holdsWatchedFolder(FolderMonitor& m) {
    std::lock_guard lk(m.mu);
    return m.folder != INVALID_HANDLE_VALUE;
}

DeviceWatch deviceWatchOf(FolderMonitor& m) {
    std::lock_guard lk(m.watchMu);
    return m.device;
}

}  // namespace win

void FolderMonitorDeleter::operator()(FolderMonitor* m) const {
    if (!m) return;
    {
        std::lock_guard w(m->watchMu);
        unwatchDeviceOf(*m);
    }
    {
        std::lock_guard lk(m->mu);
        unwatch(*m);
    }
    for (HANDLE e : {m->ioDone, m->wake, m->noticed})
        if (e) CloseHandle(e);
    delete m;
}

FolderMonitorPtr openFolderMonitor() {
    FolderMonitorPtr m(new FolderMonitor);
    m->ioDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m->wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m->noticed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!m->ioDone || !m->wake || !m->noticed) return nullptr;
    return m;
}

Status watchNativeFolder(FolderMonitor& m, const NativePath& folder) {
    const std::string& nativeFolder = folder.text();
    std::lock_guard w(m.watchMu);
    unwatchDeviceOf(m);
    HANDLE watched = INVALID_HANDLE_VALUE;
    {
        std::lock_guard lk(m.mu);
        unwatch(m);
        m.path.clear();
        m.released = m.lost = false;
        if (nativeFolder.empty()) return {};
        if (nativeFolder.find('\0') != std::string::npos) return std::errc::invalid_argument;
        m.folder = openWatched(nativeFolder);
        if (m.folder == INVALID_HANDLE_VALUE) return win::lastWinError();
        if (!arm(m)) {
            std::error_code e = win::lastWinError();
            unwatch(m);
            return e;
        }
        m.path = nativeFolder;
        watched = m.folder;
    }
    // Without notices (the system gives none) the watch still works; only a removal of the
    // folder's volume then waits until the watch moves on.
    FolderMonitor* self = &m;
    m.device = win::watchDeviceOf(watched, [self](win::DeviceNotice notice, win::DeviceWatch device) {
        onDeviceNotice(*self, notice, device);
    });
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
        HANDLE events[3] = {m.wake, m.ioDone, m.noticed};
        DWORD r = WaitForMultipleObjects(3, events, FALSE, wait);
        if (m.closed || r == WAIT_OBJECT_0) {
            m.closed = true;
            return MonitorWait::closed;
        }
        if (r != WAIT_OBJECT_0 + 1 && r != WAIT_OBJECT_0 + 2) return MonitorWait::timedOut;
        std::lock_guard lk(m.mu);
        if (m.lost) {
            m.lost = false;
            takeCompletion(m);  // what the reopened watch may have seen already is part of this change
            return MonitorWait::changed;
        }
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
