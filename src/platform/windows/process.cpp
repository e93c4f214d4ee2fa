#include "platform/process.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "platform/paths.h"
#include "platform/windows/session_end.h"
#include "platform/windows/text_wide.h"

namespace platform {
namespace {

std::function<void()>& terminateHandler() {
    static std::function<void()> fn;
    return fn;
}

// Runs on a thread the system starts for the event. Answering TRUE for a close, log-off or
// shut-down still ends the process when the handler returns, so the handler does its work first.
BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            if (terminateHandler()) terminateHandler()();
            return TRUE;
        default: return FALSE;
    }
}

}  // namespace

// A console program hears of the end through its console; a GUI program through its windows.
void onTerminate(std::function<void()> fn) {
    terminateHandler() = std::move(fn);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    win::watchSessionEnd([] { terminateHandler()(); });
}

bool runThisThreadInBackground() {
    if (SetThreadPriority(GetCurrentThread(), THREAD_MODE_BACKGROUND_BEGIN)) return true;
    return SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE) != 0;
}

void quickExit(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
    for (;;) Sleep(INFINITE);  // TerminateProcess of the own process does not return
}

unsigned usableProcessors() {
    static const unsigned count = [] {
        DWORD_PTR mine = 0, system = 0;
        unsigned n = 0;
        if (GetProcessAffinityMask(GetCurrentProcess(), &mine, &system))
            for (; mine; mine &= mine - 1) ++n;
        return std::max(1u, n);
    }();
    return count;
}

int64_t processId() { return static_cast<int64_t>(GetCurrentProcessId()); }

bool processRunning(int64_t pid) {
    if (pid <= 0 || pid > 0xffffffffLL) return false;
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!h) return GetLastError() == ERROR_ACCESS_DENIED;  // it runs, as someone else
    DWORD code = 0;
    bool running = GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
    CloseHandle(h);
    return running;
}

void removeFile(const NativePath& path) {
    if (!path.empty()) DeleteFileW(win::systemPath(path.text()).c_str());
}

// file:///C:/a/b.txt: the drive path with forward slashes (not escaped).
std::string fileUrl(const NativePath& path) {
    std::string p = path.text();
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p.starts_with("//")) return "file:" + p;  // a UNC path: file://server/share/...
    return "file:///" + p;
}

NativePath pathOfFileUrl(const std::string& url) {
    if (url.rfind("file://", 0) != 0) return {};
    std::string p = url.substr(7);
    if (p.starts_with('/')) p.erase(0, 1);  // file:///C:/a: a drive path
    else p = "//" + p;                      // file://server/share: a UNC path
    std::replace(p.begin(), p.end(), '/', '\\');
    bool unc = p.starts_with("\\\\");
    if (!isAbsoluteNative(p) || (unc && p.find('\\', 2) == std::string::npos)) return {};  // "\\server" alone names no share
    return NativePath::fromSystem(std::move(p));
}

}  // namespace platform
