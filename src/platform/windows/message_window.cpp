#include "platform/windows/message_window.h"

#include <future>
#include <thread>

namespace platform::win {
namespace {

constexpr UINT kRunTask = WM_APP + 1;

// Runs the tasks of `run`; everything else goes to the procedure the window was made with, kept
// in its user data.
LRESULT CALLBACK messageWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kRunTask) {
        (*reinterpret_cast<const std::function<void(HWND)>*>(lp))(hwnd);
        return 0;
    }
    auto proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return proc ? proc(hwnd, msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

MessageWindow::MessageWindow(const wchar_t* className, WNDPROC proc) {
    std::promise<HWND> made;
    auto ready = made.get_future();
    std::thread([this, className, proc, made = std::move(made)]() mutable {
        thread_ = GetCurrentThreadId();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = messageWindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = className;
        RegisterClassExW(&wc);
        HWND hwnd = CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        if (hwnd) SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(proc));
        made.set_value(hwnd);
        if (!hwnd) return;
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    }).detach();
    hwnd_ = ready.get();
}

bool MessageWindow::run(const std::function<void(HWND)>& work) const {
    if (!hwnd_) return false;
    if (GetCurrentThreadId() == thread_) work(hwnd_);
    else SendMessageW(hwnd_, kRunTask, 0, reinterpret_cast<LPARAM>(&work));
    return true;
}

}  // namespace platform::win
