#pragma once
// A message-only window on a thread of its own that pumps its messages: for system services that
// talk to a window (the clipboard's owner, device notices) without keeping anyone waiting on a
// thread that does not read its messages.
#include <windows.h>

#include <functional>

namespace platform::win {

class MessageWindow {
public:
    // Registers `className` with `proc` for every message but the tasks of `run`, starts the
    // thread and waits until the window is made (or could not be).
    MessageWindow(const wchar_t* className, WNDPROC proc);
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    // Null when the window could not be made.
    HWND hwnd() const { return hwnd_; }

    // Runs `work` on the window's thread (at once when called there) and waits for it; false when
    // there is no window.
    bool run(const std::function<void(HWND)>& work) const;

private:
    HWND hwnd_ = nullptr;
    DWORD thread_ = 0;
};

}  // namespace platform::win
