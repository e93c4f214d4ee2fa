#include "host/windows/ui_message_queue.h"

namespace {
constexpr UINT kRunQueued = WM_APP + 1;
constexpr const wchar_t* kClass = L"OskeliUiQueue";
}  // namespace

UiMessageQueue::~UiMessageQueue() {
    if (window_) DestroyWindow(window_);
}

bool UiMessageQueue::start() {
    thread_ = GetCurrentThreadId();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &UiMessageQueue::windowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    RegisterClassExW(&wc);  // fails harmlessly when a second queue registers it again
    window_ = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    if (!window_) return false;
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return true;
}

// One wake-up message stands for every action queued until it is handled: the thread's message
// queue holds at most 10,000 messages, and a burst of signals from other threads must not fill it.
void UiMessageQueue::push(std::function<void()> action) {
    bool wake = false;
    {
        std::lock_guard lk(mu_);
        actions_.push_back(std::move(action));
        if (!posted_) posted_ = wake = true;
    }
    if (wake && !PostMessageW(window_, kRunQueued, 0, 0)) {
        std::lock_guard lk(mu_);
        posted_ = false;
    }
}

// An action that runs a modal loop lets the next wake-up run the actions behind it meanwhile,
// still in order: each is taken from the front when it starts.
void UiMessageQueue::runQueued() {
    {
        std::lock_guard lk(mu_);
        posted_ = false;
    }
    for (;;) {
        std::function<void()> action;
        {
            std::lock_guard lk(mu_);
            if (actions_.empty()) return;
            action = std::move(actions_.front());
            actions_.pop_front();
        }
        action();
    }
}

LRESULT CALLBACK UiMessageQueue::windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kRunQueued) {
        if (auto* q = reinterpret_cast<UiMessageQueue*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) q->runQueued();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}
