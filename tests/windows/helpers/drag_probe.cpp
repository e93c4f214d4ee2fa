// The drag of files out of the window, driven by the real pointer: a window with a plain child in
// place of the web view, whose press starts the host's file drag (as the page's dragstart calls
// offer_dragged_files), and a second window that stands for another program's drop target.
// Prints "ready SX SY TX TY" (the screen points of both windows' client areas), then for each
// drag what the target read ("dropped PATH", "preferred N") and how the drag ended
// ("ended" and the page's answer), each on a line of its own.
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/windows/file_drag.h"
#include "platform/windows/text_wide.h"

namespace {

constexpr UINT kStartDrag = WM_APP + 1;
HWND source = nullptr;
std::vector<platform::NativePath> files;

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

class Target final : public IDropTarget {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
        *effect &= DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
        *effect &= DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        FORMATETC f{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM m{};
        if (SUCCEEDED(data->GetData(&f, &m))) {
            auto drop = static_cast<HDROP>(m.hGlobal);
            const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
            for (UINT i = 0; i < count; ++i) {
                std::wstring path(DragQueryFileW(drop, i, nullptr, 0), L'\0');
                DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size() + 1));
                say("dropped " + platform::win::narrow(path));
            }
            ReleaseStgMedium(&m);
        }
        f.cfFormat = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(CFSTR_PREFERREDDROPEFFECT));
        if (SUCCEEDED(data->GetData(&f, &m))) {
            say("preferred " + std::to_string(*static_cast<DWORD*>(GlobalLock(m.hGlobal))));
            GlobalUnlock(m.hGlobal);
            ReleaseStgMedium(&m);
        }
        *effect &= DROPEFFECT_COPY;
        return S_OK;
    }
};

LRESULT CALLBACK childProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // The drag starts after the press's own handler returned, as the host's call runs after the
    // web view's handler.
    if (msg == WM_LBUTTONDOWN) {
        PostMessageW(hwnd, kStartDrag, 0, 0);
        return 0;
    }
    if (msg == kStartDrag) {
        say("ended " + fileDragEndJson(runFileDrag(source, files)));
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND topWindow(const wchar_t* title, int x) {
    return CreateWindowExW(WS_EX_TOPMOST, L"DragProbeTop", title, WS_POPUP | WS_VISIBLE, x, 100, 400, 300, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (OleInitialize(nullptr) < 0) return 1;
    for (int i = 1; i < argc; ++i) files.push_back(platform::NativePath::fromSystem(platform::win::narrow(argv[i])));
    WNDCLASSW top{};
    top.lpfnWndProc = DefWindowProcW;
    top.hInstance = GetModuleHandleW(nullptr);
    top.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    top.lpszClassName = L"DragProbeTop";
    RegisterClassW(&top);
    WNDCLASSW child = top;
    child.lpfnWndProc = &childProc;
    child.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1);
    child.lpszClassName = L"DragProbeChild";
    RegisterClassW(&child);

    source = topWindow(L"drag source", 100);
    HWND view = CreateWindowExW(0, child.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, source, nullptr,
                                top.hInstance, nullptr);
    HWND other = topWindow(L"drop target", 700);
    Target target;
    if (!source || !view || !other || FAILED(RegisterDragDrop(other, &target))) return 1;
    POINT s{0, 0}, t{0, 0};
    ClientToScreen(source, &s);
    ClientToScreen(other, &t);
    say("ready " + std::to_string(s.x) + " " + std::to_string(s.y) + " " + std::to_string(t.x) + " " +
        std::to_string(t.y));
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    RevokeDragDrop(other);
    OleUninitialize();
    return 0;
}
