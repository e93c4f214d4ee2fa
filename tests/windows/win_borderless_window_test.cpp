// The desktop window's frame as the window system sees it, with a plain child window standing in
// for the web view: no caption, the client area over the whole window, the hit test and minimum
// size through the window procedure, the work-area toggle and the child following the client area.
// They need a desktop on a display: tests/windows/desktop_frame.sh runs them under Xvfb in a wine
// prefix of their own (the shared test prefix has a desktop without a display).
#include <gtest/gtest.h>

#include <windows.h>

#include "host/windows/borderless_window.h"

namespace {

struct BorderlessWindowTest : ::testing::Test {
    BorderlessWindow window;
    HWND child = nullptr;
    int resizes = 0;

    void SetUp() override {
        BorderlessWindow::Events events;
        events.resized = [this](RECT client) {
            ++resizes;
            if (child) MoveWindow(child, 0, 0, client.right, client.bottom, TRUE);
        };
        if (!window.create(std::move(events)))
            GTEST_SKIP() << "no top-level window in this wine prefix (its desktop has no display)";
        child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window.hwnd(), nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(child, nullptr);
        WindowOptions opts;
        opts.title = "OskeliFileExplorer v2.0.0";
        window.show(opts);
    }

    RECT windowRect() const {
        RECT r{};
        GetWindowRect(window.hwnd(), &r);
        return r;
    }
    static RECT workArea() {
        RECT r{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
        return r;
    }
    int hitAt(int x, int y) const {
        return static_cast<int>(SendMessageW(window.hwnd(), WM_NCHITTEST, 0, MAKELPARAM(x, y)));
    }
};

TEST_F(BorderlessWindowTest, OpensCentredWithoutCaptionAndItsClientAreaIsTheWholeWindow) {
    const LONG style = GetWindowLongW(window.hwnd(), GWL_STYLE);
    EXPECT_EQ(style & WS_CAPTION, 0);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    EXPECT_TRUE(IsWindowVisible(window.hwnd()));
    wchar_t title[64] = L"";
    GetWindowTextW(window.hwnd(), title, 64);
    EXPECT_STREQ(title, L"OskeliFileExplorer v2.0.0");

    const RECT r = windowRect(), area = workArea();
    const int w = std::min<int>(1280, area.right - area.left), h = std::min<int>(820, area.bottom - area.top);
    EXPECT_EQ(r.right - r.left, w);
    EXPECT_EQ(r.bottom - r.top, h);
    EXPECT_EQ(r.left - area.left, (area.right - area.left - w) / 2);
    EXPECT_EQ(r.top - area.top, (area.bottom - area.top - h) / 2);
    RECT client{};
    GetClientRect(window.hwnd(), &client);
    EXPECT_EQ(client.right, w);
    EXPECT_EQ(client.bottom, h);
}

TEST_F(BorderlessWindowTest, HitTestsTheSixPixelBorderThroughTheWindowProcedure) {
    const RECT r = windowRect();
    EXPECT_EQ(hitAt(r.left + 5, r.top + 5), HTTOPLEFT);
    EXPECT_EQ(hitAt(r.left + 6, r.top + 100), HTCLIENT);
    EXPECT_EQ(hitAt(r.left + 5, r.top + 100), HTLEFT);
    EXPECT_EQ(hitAt(r.right - 6, r.top + 100), HTRIGHT);
    EXPECT_EQ(hitAt(r.right - 7, r.top + 100), HTCLIENT);
    EXPECT_EQ(hitAt(r.left + 100, r.top + 5), HTTOP);
    EXPECT_EQ(hitAt(r.left + 100, r.bottom - 6), HTBOTTOM);
    EXPECT_EQ(hitAt(r.left + 100, r.bottom - 7), HTCLIENT);
    EXPECT_EQ(hitAt(r.right - 1, r.bottom - 1), HTBOTTOMRIGHT);
    EXPECT_EQ(hitAt(r.right - 1, r.top), HTTOPRIGHT);
    EXPECT_EQ(hitAt(r.left, r.bottom - 1), HTBOTTOMLEFT);
}

TEST_F(BorderlessWindowTest, KeepsItsMinimumSize) {
    MINMAXINFO info{};
    SendMessageW(window.hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    const RECT area = workArea();
    EXPECT_EQ(info.ptMinTrackSize.x, std::min<LONG>(820, area.right - area.left));
    EXPECT_EQ(info.ptMinTrackSize.y, std::min<LONG>(560, area.bottom - area.top));
}

TEST_F(BorderlessWindowTest, TogglesBetweenTheWorkAreaAndTheRectangleBefore) {
    const RECT before = windowRect(), area = workArea();
    window.toggleWorkArea();
    RECT filled = windowRect();
    EXPECT_TRUE(EqualRect(&filled, &area)) << filled.left << "," << filled.top << "," << filled.right << "," << filled.bottom;
    window.toggleWorkArea();
    RECT back = windowRect();
    EXPECT_TRUE(EqualRect(&back, &before));
    EXPECT_FALSE(IsZoomed(window.hwnd()));
}

TEST_F(BorderlessWindowTest, TheChildFollowsTheClientArea) {
    const int before = resizes;
    SetWindowPos(window.hwnd(), nullptr, 40, 30, 900, 600, SWP_NOZORDER);
    EXPECT_GT(resizes, before);
    RECT client{}, inner{};
    GetClientRect(window.hwnd(), &client);
    GetClientRect(child, &inner);
    EXPECT_EQ(inner.right, client.right);
    EXPECT_EQ(inner.bottom, client.bottom);
    EXPECT_EQ(client.right, 900);
    EXPECT_EQ(client.bottom, 600);
}

TEST_F(BorderlessWindowTest, UnknownResizeEdgesDoNothing) {
    const RECT before = windowRect();
    window.beginResize("middle");
    window.beginResize("Left");
    RECT after = windowRect();
    EXPECT_TRUE(EqualRect(&after, &before));
}

}  // namespace
