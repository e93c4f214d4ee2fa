#include "platform/shell.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include "platform/child_process.h"
#include "platform/item_status.h"
#include "platform/windows/command_line.h"
#include "platform/windows/handle.h"
#include "platform/windows/text_wide.h"
#include "platform/windows/win_error.h"

namespace platform {
namespace {

Status shellOpen(const std::wstring& target) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = nullptr;  // the default verb of the item
    info.lpFile = target.c_str();
    info.nShow = SW_SHOWNORMAL;
    return win::winStatus(ShellExecuteExW(&info));
}

bool holdsNul(const std::string& text) { return text.find('\0') != std::string::npos; }

// Starts the program without waiting for it; `flags` are CreateProcessW's creation flags.
Status startProcess(const std::vector<std::string>& argv, const NativePath& cwd, DWORD flags) {
    if (argv.empty() || holdsNul(cwd.text())) return std::errc::invalid_argument;
    std::vector<std::wstring> wide;
    for (const auto& a : argv) {
        if (holdsNul(a)) return std::errc::invalid_argument;
        wide.push_back(win::widen(a));
    }
    auto program = findProgram(argv[0]);
    if (!program) return program.error();
    auto line = win::commandLine(wide);
    if (!line) return std::errc::invalid_argument;
    std::wstring app = win::systemPath(program->text()), folder = win::systemPath(cwd.text());
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(app.c_str(), line->data(), nullptr, nullptr, FALSE, flags, nullptr,
                        cwd.empty() ? nullptr : folder.c_str(), &si, &pi))
        return win::lastWinError();
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return {};
}

}  // namespace

Status openDefault(const NativePath& path) {
    if (path.empty() || holdsNul(path.text())) return std::errc::invalid_argument;
    return shellOpen(win::systemPath(path.text()));
}

bool hasOpenWithChooser() { return true; }

Status openWithChooser(const NativePath& file) {
    if (file.empty() || holdsNul(file.text())) return std::errc::invalid_argument;
    auto st = itemStatus(file, FollowLinks::Yes);
    if (!st) return st.error();
    if (st->type == ItemType::Folder) return std::errc::is_a_directory;
    const std::wstring path = win::systemPath(file.text());
    // Shell dialogs want COM in a single-threaded apartment on their thread, for as long as they show.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    OPENASINFO info{};
    info.pcszFile = path.c_str();
    info.oaifInFlags = OAIF_ALLOW_REGISTRATION | OAIF_EXEC;
    const HRESULT shown = SHOpenWithDialog(nullptr, &info);
    if (SUCCEEDED(com)) CoUninitialize();
    return win::hresultStatus(shown);
}

// The Recycle Bin is the shell folder "shell:RecycleBinFolder".
Status openTrashView() { return shellOpen(L"shell:RecycleBinFolder"); }

Status openWebPage(const std::string& url) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return std::errc::invalid_argument;
    if (holdsNul(url)) return std::errc::invalid_argument;
    return shellOpen(win::widen(url));
}

Status spawnDetached(const std::vector<std::string>& argv, const NativePath& cwd) {
    return startProcess(argv, cwd, CREATE_NEW_PROCESS_GROUP);
}

Status spawnOnItsOwn(const std::vector<std::string>& argv) {
    // A GUI program gets no console and inherits no handles (startProcess passes none).
    if (Status s = startProcess(argv, NativePath(), CREATE_NEW_PROCESS_GROUP | CREATE_BREAKAWAY_FROM_JOB); s) return s;
    return startProcess(argv, NativePath(), CREATE_NEW_PROCESS_GROUP);  // the job keeps its processes
}

Result<NativePath> selfExecutable() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return win::lastWinError();
        if (n < buf.size()) return NativePath::fromSystem(win::narrow(std::wstring_view(buf.data(), n)));
        buf.resize(buf.size() * 2);
    }
}

// The first shell found, in a console window of its own.
Status openTerminalIn(const NativePath& folder) {
    for (const char* shell : {"pwsh.exe", "powershell.exe", "cmd.exe"})
        if (startProcess({shell}, folder, CREATE_NEW_CONSOLE)) return {};
    return std::errc::no_such_file_or_directory;
}

}  // namespace platform
