#include "host/windows/borderless_window.h"

#include "platform/windows/text_wide.h"

namespace {
constexpr const wchar_t* kClass = L"OskeliFileExplorerWindow";

ScreenRect screenRectOf(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

RECT primaryWorkArea() {
    RECT area{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) area = {0, 0, 1280, 820};
    return area;
}
}  // namespace

BorderlessWindow::~BorderlessWindow() {
    if (hwnd_) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

bool BorderlessWindow::create(Events events) {
    events_ = std::move(events);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &BorderlessWindow::windowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kClass;
    // The executable's own icon (resource 2) when it has one.
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(2));
    RegisterClassExW(&wc);
    hwnd_ = CreateWindowExW(0, kClass, L"", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 1280, 820, nullptr,
                            nullptr, instance, this);
    if (!hwnd_) return false;
    // The caption goes, the sizing border and the minimize and maximize boxes stay (the taskbar's
    // and the system's own commands use them); the frame is recomputed at once.
    LONG style = GetWindowLongW(hwnd_, GWL_STYLE);
    SetWindowLongW(hwnd_, GWL_STYLE, (style & ~WS_CAPTION) | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    return true;
}

void BorderlessWindow::show(const WindowOptions& opts) {
    if (!hwnd_) return;
    SetWindowTextW(hwnd_, platform::win::widen(opts.title).c_str());
    const RECT area = primaryWorkArea();
    const int areaW = area.right - area.left, areaH = area.bottom - area.top;
    const int w = std::min(opts.width, areaW), h = std::min(opts.height, areaH);
    minWidth_ = std::min(opts.minWidth, areaW);
    minHeight_ = std::min(opts.minHeight, areaH);
    SetWindowPos(hwnd_, nullptr, area.left + (areaW - w) / 2, area.top + (areaH - h) / 2, w, h, SWP_NOZORDER);
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
}

void BorderlessWindow::minimize() {
    if (hwnd_) ShowWindow(hwnd_, SW_MINIMIZE);
}

void BorderlessWindow::toggleWorkArea() {
    if (!hwnd_) return;
    RECT now{};
    GetWindowRect(hwnd_, &now);
    ScreenRect to = toggle_.next(screenRectOf(now), screenRectOf(primaryWorkArea()));
    SetWindowPos(hwnd_, nullptr, to.left, to.top, to.right - to.left, to.bottom - to.top, SWP_NOZORDER);
}

void BorderlessWindow::beginMove() {
    if (!hwnd_) return;
    ReleaseCapture();
    SendMessageW(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void BorderlessWindow::beginResize(const std::string& edge) {
    const int code = resizeEdgeCode(edge);
    if (!hwnd_ || code == 0) return;
    ReleaseCapture();
    SendMessageW(hwnd_, WM_NCLBUTTONDOWN, static_cast<WPARAM>(code), 0);
}

bool BorderlessWindow::setIcon(const std::wstring& iconFile) {
    if (!hwnd_ || iconFile.find(L'\0') != std::wstring::npos) return false;
    auto icon = static_cast<HICON>(
        LoadImageW(nullptr, iconFile.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
    if (!icon) return false;
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    return true;
}

void BorderlessWindow::close() {
    if (hwnd_) DestroyWindow(hwnd_);
}

LRESULT CALLBACK BorderlessWindow::windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<BorderlessWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    if (!self->hwnd_) self->hwnd_ = hwnd;
    return self->handle(msg, wp, lp);
}

LRESULT BorderlessWindow::handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_NCCALCSIZE:
            // The client area covers the whole window: no frame or caption is drawn.
            if (wp) return 0;
            break;
        case WM_NCHITTEST: {
            RECT r{};
            GetWindowRect(hwnd_, &r);
            return frameHitTest(screenRectOf(r), pointX(lp), pointY(lp));
        }
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lp);
            if (minWidth_ > 0) info->ptMinTrackSize.x = minWidth_;
            if (minHeight_ > 0) info->ptMinTrackSize.y = minHeight_;
            return 0;
        }
        case WM_SIZE:
            if (events_.resized && wp != SIZE_MINIMIZED) {
                RECT client{};
                GetClientRect(hwnd_, &client);
                events_.resized(client);
            }
            return 0;
        case WM_MOVE:
            if (events_.moved) events_.moved();
            break;
        case WM_ACTIVATE:
            if (LOWORD(wp) != WA_INACTIVE && events_.activated) events_.activated();
            break;
        case WM_DPICHANGED: {
            const auto* suggested = reinterpret_cast<const RECT*>(lp);
            SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_CLOSE:
            DestroyWindow(hwnd_);
            return 0;
        case WM_DESTROY: {
            hwnd_ = nullptr;
            auto destroyed = events_.destroyed;
            if (destroyed) destroyed();
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}
