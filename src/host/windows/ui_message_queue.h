#pragma once
// The UI thread's queue: actions from any thread run on the thread that made the queue, in the
// order queued, from its message loop (through a message-only window), including the modal loops
// the window system runs while a window is moved or resized.
#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

class UiMessageQueue {
public:
    UiMessageQueue() = default;
    UiMessageQueue(const UiMessageQueue&) = delete;
    UiMessageQueue& operator=(const UiMessageQueue&) = delete;
    ~UiMessageQueue();

    // On the UI thread, before anything is queued. False when the window cannot be made.
    bool start();
    void push(std::function<void()> action);
    bool onUiThread() const { return GetCurrentThreadId() == thread_; }

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void runQueued();

    HWND window_ = nullptr;
    DWORD thread_ = 0;
    std::mutex mu_;
    std::deque<std::function<void()>> actions_;
    bool posted_ = false;  // a wake-up message is on its way
};
