#include <windows.h>

#include <cstdio>

#include "host/windows/webview2_window.h"
#include "platform/shell.h"
#include "platform/windows/text_wide.h"

namespace {
constexpr const char* kRuntimePage = "https://developer.microsoft.com/microsoft-edge/webview2/";
}

void tellBrowserModeInstead(const std::string& why) {
    const std::string line = "Oskeli File Explorer opens in your web browser: " + why +
                             ". The Microsoft Edge WebView2 Runtime (" + kRuntimePage + ") gives it its own window.";
    // A stream handed over (a file, a pipe), or the console of the program that started this one:
    // a program built for the GUI gets neither stream of its own.
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    const bool handedOver = err && err != INVALID_HANDLE_VALUE && GetFileType(err) != FILE_TYPE_UNKNOWN;
    if (handedOver || (AttachConsole(ATTACH_PARENT_PROCESS) && std::freopen("CONOUT$", "w", stderr))) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
        return;
    }
    const std::wstring text = platform::win::widen(line + "\n\nOpen the runtime's download page now?");
    if (MessageBoxW(nullptr, text.c_str(), L"Oskeli File Explorer", MB_YESNO | MB_ICONINFORMATION) == IDYES)
        platform::ignoreFailure(platform::openWebPage(kRuntimePage), "the message above named the address");
}
