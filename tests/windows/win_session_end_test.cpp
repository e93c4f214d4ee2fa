// The program as Windows ends it: at the end of the user's session (log-off, shut-down) and at a
// polite close request, the program's hidden window hears of it and the program stops in order,
// removing its temporary files and ending with status 0; a session end that was called off
// changes nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/fs_path.h"
#include "platform/shell.h"
#include "platform/windows/session_end.h"
#include "platform/windows/text_wide.h"
#include "win_temp_dir.h"

namespace {

// The program in browser mode with its temporary files in `tmp`, its output on a pipe.
struct RunningProgram {
    PROCESS_INFORMATION pi{};
    HANDLE output = nullptr;

    explicit RunningProgram(const std::string& tmp, const std::string& profile) {
        const std::wstring exe = platform::win::widen((platform::selfExecutable()->parent() / "oskeli-file-explorer.exe").text());
        std::wstring line = L"\"" + exe + L"\" --serve";
        // This environment, with the temporary folder, the profile and the update page replaced.
        std::wstring env;
        const std::wstring own[] = {L"TMP=", L"TEMP=", L"OSKELI_PROFILE=", L"OSKELI_UPDATE_URL="};
        wchar_t* block = GetEnvironmentStringsW();
        for (const wchar_t* v = block; *v; v += wcslen(v) + 1) {
            bool replaced = false;
            for (const auto& name : own) replaced = replaced || _wcsnicmp(v, name.c_str(), name.size()) == 0;
            if (!replaced) env.append(v).push_back(L'\0');
        }
        FreeEnvironmentStringsW(block);
        const std::wstring wtmp = platform::win::widen(tmp);
        for (const std::wstring& v : {L"TMP=" + wtmp, L"TEMP=" + wtmp, L"OSKELI_PROFILE=" + platform::win::widen(profile),
                                      std::wstring(L"OSKELI_UPDATE_URL=http://127.0.0.1:9/app")})
            env.append(v).push_back(L'\0');
        env.push_back(L'\0');

        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE write = nullptr;
        if (!CreatePipe(&output, &write, &inherit, 0)) return;
        SetHandleInformation(output, HANDLE_FLAG_INHERIT, 0);
        HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = nul;
        si.hStdOutput = si.hStdError = write;
        if (!CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, env.data(), nullptr, &si,
                            &pi))
            pi = {};
        CloseHandle(write);  // the child's copy is the only one left: reading ends when it ends
        CloseHandle(nul);
    }
    ~RunningProgram() {
        if (pi.hProcess) {
            TerminateProcess(pi.hProcess, 99);
            WaitForSingleObject(pi.hProcess, 30000);
            CloseHandle(pi.hProcess);
            CloseHandle(pi.hThread);
        }
        if (output) CloseHandle(output);
    }

    // What the program printed up to its address's line; empty if it ended before.
    std::string waitForAddress() {
        std::string out;
        char buf[512];
        DWORD n = 0;
        while (out.find("/?token=") == std::string::npos || out.find('\n', out.find("/?token=")) == std::string::npos) {
            if (!ReadFile(output, buf, sizeof buf, &n, nullptr) || n == 0) return "";
            out.append(buf, n);
        }
        return out;
    }

    // Waits until `done` holds; false if the program ended first or a minute went by.
    template <class F>
    bool waitUntil(F done) {
        for (ULONGLONG end = GetTickCount64() + 60000; !done();)
            if (WaitForSingleObject(pi.hProcess, 20) == WAIT_OBJECT_0 || GetTickCount64() > end) return done();
        return true;
    }

    // The program's session window; nullptr if it never came.
    HWND sessionWindow() {
        struct Search {
            DWORD pid;
            HWND found;
        } s{pi.dwProcessId, nullptr};
        waitUntil([&] {
            EnumWindows(
                [](HWND w, LPARAM p) -> BOOL {
                    auto* s = reinterpret_cast<Search*>(p);
                    DWORD pid = 0;
                    wchar_t cls[64] = {};
                    GetWindowThreadProcessId(w, &pid);
                    GetClassNameW(w, cls, 64);
                    if (pid == s->pid && std::wcscmp(cls, platform::win::kSessionWindowClass) == 0) s->found = w;
                    return s->found == nullptr;
                },
                reinterpret_cast<LPARAM>(&s));
            return s.found != nullptr;
        });
        return s.found;
    }
};

size_t ownTempFiles(const std::string& folder) {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(platform::fsPath(folder))) {
        const std::string name = platform::win::narrow(e.path().filename().wstring());
        n += name.starts_with("oskeli-ui-") || name.starts_with("oskeli-icon-");
    }
    return n;
}

// Wine's desktop without a display (its null driver) makes no top-level window, only message-only ones.
bool topLevelWindowsExist() {
    HWND w = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (w) DestroyWindow(w);
    return w != nullptr;
}

bool underWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

}  // namespace

// tests/windows/session_end.sh runs this with a desktop on a display.
TEST(WinSessionEnd, TheProgramStopsInOrderWhenWindowsEndsIt) {
    if (underWine() && !topLevelWindowsExist())
        GTEST_SKIP() << "wine makes top-level windows only on a display: its desktop here has none";
    struct Case {
        const char* what;
        UINT message;
        WPARAM wp;
        LPARAM lp;
    } cases[] = {
        {"log-off", WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF},
        {"shut-down", WM_ENDSESSION, TRUE, 0},
        {"close request", WM_CLOSE, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WinTempDir tmp, profile;
        RunningProgram program(tmp.native(), profile.native());
        ASSERT_TRUE(program.pi.hProcess);
        ASSERT_NE(program.waitForAddress(), "");
        ASSERT_TRUE(program.waitUntil([&] { return ownTempFiles(tmp.native()) == 2; }))  // the page and the icon
            << ownTempFiles(tmp.native()) << " of the program's temporary files in " << tmp.native();
        HWND w = program.sessionWindow();
        ASSERT_TRUE(w);

        DWORD_PTR answer = 0;
        ASSERT_TRUE(SendMessageTimeoutW(w, WM_QUERYENDSESSION, 0, c.lp, SMTO_ABORTIFHUNG, 30000, &answer));
        EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE)) << "the program refused to let the session end";
        // Another program refused: the session goes on, and so does the program.
        ASSERT_TRUE(SendMessageTimeoutW(w, WM_ENDSESSION, FALSE, c.lp, SMTO_ABORTIFHUNG, 30000, &answer));
        EXPECT_EQ(WaitForSingleObject(program.pi.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));

        // As the system sends it; the window holds the message until the process has ended.
        ASSERT_TRUE(SendNotifyMessageW(w, c.message, c.wp, c.lp));
        ASSERT_EQ(WaitForSingleObject(program.pi.hProcess, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
        DWORD status = 99;
        GetExitCodeProcess(program.pi.hProcess, &status);
        EXPECT_EQ(status, 0u);
        EXPECT_EQ(ownTempFiles(tmp.native()), 0u) << "the program did not remove its temporary files";
    }
}
