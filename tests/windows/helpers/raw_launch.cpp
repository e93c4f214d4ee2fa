// Test helper: starts the command line that OSKELI_COMMAND_LINE holds exactly as it stands, the
// program's name first, as the shell starts a registered command (wine would quote arguments
// given to it on its own command line). The started program gets this one's standard streams;
// it runs in a job that ends with this helper, so stopping the helper stops it. Ends with the
// started program's status.
#include <windows.h>

#include <string>

int wmain() {
    const DWORD n = GetEnvironmentVariableW(L"OSKELI_COMMAND_LINE", nullptr, 0);
    if (n == 0) return 100;
    std::wstring line(n, L'\0');
    line.resize(GetEnvironmentVariableW(L"OSKELI_COMMAND_LINE", line.data(), n));
    SetEnvironmentVariableW(L"OSKELI_COMMAND_LINE", nullptr);

    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!job || !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) return 101;

    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    for (auto [stream, slot] : {std::pair{STD_INPUT_HANDLE, &si.hStdInput}, std::pair{STD_OUTPUT_HANDLE, &si.hStdOutput},
                                std::pair{STD_ERROR_HANDLE, &si.hStdError}}) {
        *slot = GetStdHandle(stream);
        SetHandleInformation(*slot, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &si, &pi)) return 102;
    if (!AssignProcessToJobObject(job, pi.hProcess)) {
        TerminateProcess(pi.hProcess, 103);
        return 103;
    }
    ResumeThread(pi.hThread);
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD status = 104;
    GetExitCodeProcess(pi.hProcess, &status);
    return static_cast<int>(status);
}
