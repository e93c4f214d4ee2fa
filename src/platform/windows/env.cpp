#include "platform/env.h"

#include <windows.h>

#include "platform/windows/text_wide.h"

namespace platform {

std::string env(const char* name) {
    std::wstring key = win::widen(name);
    std::wstring value(256, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        DWORD n = GetEnvironmentVariableW(key.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (n == 0) return "";
        if (n < value.size()) return win::narrow(std::wstring_view(value.data(), n));
        value.resize(n);
    }
}

bool envSet(const char* name) {
    std::wstring key = win::widen(name);
    wchar_t one;
    SetLastError(ERROR_SUCCESS);
    return GetEnvironmentVariableW(key.c_str(), &one, 1) > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
}

void setEnv(const char* name, const char* value) {
    SetEnvironmentVariableW(win::widen(name).c_str(), value ? win::widen(value).c_str() : nullptr);
}

// Every interactive Windows session has a desktop.
bool hasDisplay() { return GetSystemMetrics(SM_CMONITORS) > 0 || GetDesktopWindow() != nullptr; }

NativePath tempDir() {
    wchar_t buf[MAX_PATH + 2];
    DWORD n = GetTempPathW(MAX_PATH + 2, buf);
    std::string t = n ? win::narrow(std::wstring_view(buf, n)) : "C:\\Windows\\Temp";
    while (t.size() > 3 && (t.back() == '\\' || t.back() == '/')) t.pop_back();
    return NativePath::fromSystem(std::move(t));
}

}  // namespace platform
