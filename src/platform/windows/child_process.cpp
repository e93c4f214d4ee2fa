#include "platform/child_process.h"

#include <windows.h>

#include <algorithm>
#include <memory>

#include "platform/env.h"
#include "platform/paths.h"
#include "platform/windows/command_line.h"
#include "platform/windows/handle.h"
#include "platform/windows/text_wide.h"

namespace platform {
namespace {

bool isProgramFile(const std::string& path) {
    DWORD a = GetFileAttributesW(win::systemPath(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// Only the folders of PATH, never the current folder, and only programs that run without a
// command interpreter (.exe, .com): a batch file would pass its arguments through cmd.exe.
Result<NativePath> findProgram(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos) return std::errc::invalid_argument;
    if (name.find_first_of("\\/:") != std::string::npos) {
        if (isAbsoluteNative(name) && isProgramFile(name)) return NativePath::fromSystem(name);
        return std::errc::no_such_file_or_directory;
    }
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool hasExt = lower.ends_with(".exe") || lower.ends_with(".com");
    std::string path = env("PATH");
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find(';', start);
        if (end == std::string::npos) end = path.size();
        std::string dir = path.substr(start, end - start);
        start = end + 1;
        if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"') dir = dir.substr(1, dir.size() - 2);
        if (!isAbsoluteNative(dir)) continue;
        for (const char* ext : {"", ".exe", ".com"}) {
            if (hasExt != (*ext == 0)) continue;
            std::string candidate = joinNative(dir, name + ext);
            if (isProgramFile(candidate)) return NativePath::fromSystem(std::move(candidate));
        }
    }
    return std::errc::no_such_file_or_directory;
}

namespace {

// How often a run that may be stopped looks at its stop flag.
constexpr int64_t kStopPollMs = 20;

// Waits for the process until the time limit or until `stop` turns true; true when it ended.
bool waitFor(HANDLE process, std::chrono::milliseconds limit, const std::atomic<bool>* stop) {
    if (!stop) return WaitForSingleObject(process, static_cast<DWORD>(std::clamp<int64_t>(limit.count(), 0, INFINITE - 1))) == WAIT_OBJECT_0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        DWORD slice = static_cast<DWORD>(std::clamp<int64_t>(left, 0, kStopPollMs));
        if (WaitForSingleObject(process, slice) == WAIT_OBJECT_0) return true;
        if (left <= 0 || *stop) return false;
    }
}

int runUntil(const std::vector<std::string>& argv, std::chrono::milliseconds limit, const std::atomic<bool>* stop) {
    if (argv.empty() || argv[0].empty()) return -1;
    std::vector<std::wstring> wide;
    for (const auto& a : argv) {
        if (a.find('\0') != std::string::npos) return -1;
        wide.push_back(win::widen(a));
    }
    auto line = win::commandLine(wide);
    if (!line) return -1;

    // The null device for all three streams, and no other handle of this process inherited.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    win::Handle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                OPEN_EXISTING, 0, nullptr));
    if (!nul) return -1;
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::unique_ptr<char[]> storage(new char[size]);
    auto* attrs = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.get());
    if (!InitializeProcThreadAttributeList(attrs, 1, 0, &size)) return -1;
    HANDLE inherited[] = {nul.get()};
    bool listed = UpdateProcThreadAttribute(attrs, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited,
                                            nullptr, nullptr);
    STARTUPINFOEXW si{};
    si.StartupInfo.cb = sizeof si;
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    si.StartupInfo.hStdInput = si.StartupInfo.hStdOutput = si.StartupInfo.hStdError = nul.get();
    si.lpAttributeList = attrs;
    PROCESS_INFORMATION pi{};
    std::wstring program = win::systemPath(argv[0]);
    BOOL started = listed && CreateProcessW(program.c_str(), line->data(), nullptr, nullptr, TRUE,
                                            CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                                            &si.StartupInfo, &pi);
    DeleteProcThreadAttributeList(attrs);
    if (!started) return -1;
    win::Handle process(pi.hProcess), thread(pi.hThread);
    if (!waitFor(process.get(), limit, stop)) {
        TerminateProcess(process.get(), 1);
        WaitForSingleObject(process.get(), INFINITE);
        return -1;
    }
    DWORD code = 0;
    if (!GetExitCodeProcess(process.get(), &code)) return -1;
    return static_cast<int>(code);
}

}  // namespace

int runProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
    return runUntil(argv, limit, nullptr);
}

int runProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit, const std::atomic<bool>& stop) {
    return runUntil(argv, limit, &stop);
}

}  // namespace platform
