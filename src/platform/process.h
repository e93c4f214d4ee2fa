#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/native_path.h"

namespace platform {
// Calls `fn` on a helper thread when the process is asked to terminate (SIGINT, SIGTERM,
// SIGHUP; on Windows Ctrl+C or the close of its console, and the end of the user's session).
// Call before any other thread starts.
void onTerminate(std::function<void()> fn);
// Ends the process at once with the code, without running destructors of objects that
// background threads may still use.
[[noreturn]] void quickExit(int code);
// How many processors this process may run on (at least 1), read once: a process pinned to two
// cores of a larger machine counts two.
unsigned usableProcessors();
// Runs the calling thread from now on only on processor time that nothing else wants (Linux:
// SCHED_IDLE, else nice 19; Windows: background mode, which lowers its disk and memory priority
// too, else THREAD_PRIORITY_IDLE), for work that must never keep the user waiting. Threads it then
// starts inherit that on Linux only. False when the system refused every form.
bool runThisThreadInBackground();
// This process's id, as the system shows it.
int64_t processId();
// True while a process of that id exists (one of another user's included).
bool processRunning(int64_t pid);
// Removes a file; errors are ignored.
void removeFile(const NativePath& path);
// file:// URL of an absolute path (the path is not escaped).
std::string fileUrl(const NativePath& path);
// The path of a URL that fileUrl made; an empty path for any other URL.
NativePath pathOfFileUrl(const std::string& url);
}  // namespace platform
