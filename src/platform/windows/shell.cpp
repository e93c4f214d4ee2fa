#include "platform/shell.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/child_process.h"
#include "platform/windows/command_line.h"
#include "platform/windows/handle.h"
#include "platform/windows/text_wide.h"

namespace platform {
namespace {

bool shellOpen(const std::wstring& target) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = nullptr;  // the default verb of the item
    info.lpFile = target.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&info);
}

// Starts the program without waiting for it; `flags` are CreateProcessW's creation flags.
bool startProcess(const std::vector<std::string>& argv, const std::string& cwd, DWORD flags) {
    if (argv.empty()) return false;
    std::vector<std::wstring> wide;
    for (const auto& a : argv) {
        if (a.find('\0') != std::string::npos) return false;
        wide.push_back(win::widen(a));
    }
    std::string program = findProgram(argv[0]);
    if (program.empty()) return false;
    auto line = win::commandLine(wide);
    if (!line) return false;
    std::wstring app = win::systemPath(program), folder = win::widen(cwd);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(app.c_str(), line->data(), nullptr, nullptr, FALSE, flags, nullptr,
                        cwd.empty() ? nullptr : folder.c_str(), &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

}  // namespace

// The Recycle Bin is the shell folder "shell:RecycleBinFolder"; every other target is a path.
bool openDefault(const std::string& target) {
    if (target.empty() || target.find('\0') != std::string::npos) return false;
    if (target == kTrashLocation) return shellOpen(L"shell:RecycleBinFolder");
    return shellOpen(win::systemPath(target));
}

bool openWebPage(const std::string& url) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return false;
    if (url.find('\0') != std::string::npos) return false;
    return shellOpen(win::widen(url));
}

bool spawnDetached(const std::vector<std::string>& argv, const std::string& cwd) {
    return startProcess(argv, cwd, CREATE_NEW_PROCESS_GROUP);
}

std::string selfExecutable() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return "";
        if (n < buf.size()) return win::narrow(std::wstring_view(buf.data(), n));
        buf.resize(buf.size() * 2);
    }
}

// The first shell found, in a console window of its own.
bool openTerminalIn(const std::string& nativeFolder) {
    for (const char* shell : {"pwsh.exe", "powershell.exe", "cmd.exe"})
        if (startProcess({shell}, nativeFolder, CREATE_NEW_CONSOLE)) return true;
    return false;
}

}  // namespace platform
