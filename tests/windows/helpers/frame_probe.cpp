// The borderless window with a plain child in place of the web view, for driving with the real
// pointer: a press in the child's top 40 pixels starts a move (as the page's title strip calls
// win_drag), any other press a resize from the bottom-right corner (as its corner handle calls
// win_resize). Prints "ready", "entered" (the system's move or sizing loop began) and, when the
// loop is over, "rect L T R B", each on a line of its own.
#include <windows.h>

#include <cstdio>

#include "host/windows/borderless_window.h"

namespace {

BorderlessWindow* frame = nullptr;

void printRect(const char* what) {
    RECT r{};
    GetWindowRect(frame->hwnd(), &r);
    std::printf("%s %ld %ld %ld %ld\n", what, r.left, r.top, r.right, r.bottom);
    std::fflush(stdout);
}

LRESULT CALLBACK childProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_LBUTTONDOWN) {
        if (HIWORD(lp) < 40) frame->beginMove();
        else frame->beginResize("bottom-right");
        printRect("rect");
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// The frame's own window procedure is the host's; the loop's start is seen by a hook on the
// thread's sent messages.
LRESULT CALLBACK watchLoop(int code, WPARAM wp, LPARAM lp) {
    auto* m = reinterpret_cast<CWPSTRUCT*>(lp);
    if (code == HC_ACTION && m->hwnd == frame->hwnd() && m->message == WM_ENTERSIZEMOVE) {
        std::printf("entered\n");
        std::fflush(stdout);
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

}  // namespace

int main() {
    BorderlessWindow window;
    frame = &window;
    HWND child = nullptr;
    BorderlessWindow::Events events;
    events.resized = [&](RECT client) {
        if (child) MoveWindow(child, 0, 0, client.right, client.bottom, TRUE);
    };
    if (!window.create(std::move(events))) return 1;
    WNDCLASSW wc{};
    wc.lpfnWndProc = &childProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1);
    wc.lpszClassName = L"FrameProbeChild";
    RegisterClassW(&wc);
    child = CreateWindowExW(0, wc.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window.hwnd(), nullptr,
                            wc.hInstance, nullptr);
    SetWindowsHookExW(WH_CALLWNDPROC, &watchLoop, nullptr, GetCurrentThreadId());
    WindowOptions opts;
    opts.title = "frame probe";
    window.show(opts);
    printRect("ready");
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
