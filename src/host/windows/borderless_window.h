#pragma once
// The main window: no caption and no visible frame (the page draws its own), a 6-pixel resize
// border found by hit-testing, a minimum size, and the moves, resizes and work-area toggle the
// page asks for. Whatever fills it (the web view) follows its client area.
#include <windows.h>

#include <functional>
#include <string>

#include "host/web_host.h"
#include "host/windows/frame_geometry.h"

class BorderlessWindow {
public:
    struct Events {
        std::function<void(RECT client)> resized;
        std::function<void()> moved;
        std::function<void()> activated;
        std::function<void()> destroyed;
    };

    BorderlessWindow() = default;
    BorderlessWindow(const BorderlessWindow&) = delete;
    BorderlessWindow& operator=(const BorderlessWindow&) = delete;
    ~BorderlessWindow();

    // Makes the window, hidden and already without its frame. False when it cannot be made.
    bool create(Events events);
    // Title, size (shrunk to the primary work area when larger) centred there, minimum size; shows it.
    void show(const WindowOptions& opts);
    HWND hwnd() const { return hwnd_; }

    void minimize();
    void toggleWorkArea();
    // Start the window system's move or sizing loop on the pressed mouse button; they return
    // when it is released.
    void beginMove();
    void beginResize(const std::string& edge);
    bool setIcon(const std::wstring& iconFile);
    void close();

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);

    HWND hwnd_ = nullptr;
    Events events_;
    int minWidth_ = 0, minHeight_ = 0;
    WorkAreaToggle toggle_;
};
