#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace platform {
// Calls `fn` on a helper thread when the process is asked to terminate (SIGINT, SIGTERM,
// SIGHUP). Call before any other thread starts.
void onTerminate(std::function<void()> fn);
// Ends the process at once with the code, without running destructors of objects that
// background threads may still use.
[[noreturn]] void quickExit(int code);
// This process's id, as the system shows it.
int64_t processId();
// Removes a file; errors are ignored.
void removeFile(const std::string& nativePath);
// file:// URL of a native absolute path (the path is not escaped).
std::string fileUrl(const std::string& nativePath);
// The native path of a URL that fileUrl made; "" for any other URL.
std::string pathOfFileUrl(const std::string& url);
}  // namespace platform
