#include "platform/windows/session_end.h"

#include <windows.h>

#include <thread>

namespace platform::win {
namespace {

LRESULT CALLBACK sessionProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    auto* stop = reinterpret_cast<std::function<void()>*>(GetWindowLongPtrW(w, GWLP_USERDATA));
    switch (msg) {
        case WM_NCCREATE:
            SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
            break;
        case WM_QUERYENDSESSION: return TRUE;
        case WM_ENDSESSION:
            if (!wp) return 0;  // the session goes on
            (*stop)();
            // The orderly stop ends the process; returning first would let the system end it
            // in the middle.
            for (;;) Sleep(INFINITE);
        case WM_CLOSE:
            (*stop)();
            return 0;  // the window stays until the process ends
        default: break;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

}  // namespace

void watchSessionEnd(std::function<void()> stop) {
    std::thread([stop = std::move(stop)]() mutable {
        const HINSTANCE self = GetModuleHandleW(nullptr);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = sessionProc;
        wc.hInstance = self;
        wc.lpszClassName = kSessionWindowClass;
        if (!RegisterClassExW(&wc)) return;
        // Never shown; a tool window would stay out of the task switcher even if it were.
        HWND w = CreateWindowExW(WS_EX_TOOLWINDOW, kSessionWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                 self, &stop);
        if (!w) return;
        MSG m;
        while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
    }).detach();
}

}  // namespace platform::win
