// Stands in for the WebView2 runtime's EmbeddedBrowserWebView.dll in tests: its environment entry
// notes how it was called (in the file named by OSKELI_FAKE_WEBVIEW2_LOG) and then fails, as a
// broken or mismatched runtime would. OSKELI_FAKE_WEBVIEW2=refuse fails the call itself; otherwise
// the failure arrives later through the completion handler, from the thread's message loop as the
// runtime delivers it.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <string>

// The completion handler's shape: IUnknown, then Invoke(HRESULT, environment). Not file-local:
// the compiler would know that no object of a file-local abstract type can exist here.
struct CompletedHandler : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, IUnknown* environment) = 0;
};

namespace {

std::string utf8(const wchar_t* w) {
    if (!w) return "(none)";
    int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    return s;
}

void note(const std::string& line) {
    char path[1024];
    DWORD n = GetEnvironmentVariableA("OSKELI_FAKE_WEBVIEW2_LOG", path, sizeof path);
    if (n == 0 || n >= sizeof path) return;
    if (FILE* f = std::fopen(path, "ab")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

LRESULT CALLBACK deliver(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_APP + 7) {
        auto* handler = reinterpret_cast<CompletedHandler*>(lp);
        note("handler called");
        handler->Invoke(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), nullptr);
        handler->Release();
        DestroyWindow(hwnd);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool checkRunningInstance, int runtimeType, const wchar_t* userDataFolder, IUnknown* options,
    CompletedHandler* handler) {
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    const bool sta = SUCCEEDED(CoGetApartmentType(&type, &qualifier)) && (type == APTTYPE_STA || type == APTTYPE_MAINSTA);
    note("called kind=" + std::to_string(runtimeType) + " reuse=" + std::to_string(checkRunningInstance) +
         " options=" + (options ? "some" : "none") + " sta=" + (sta ? "yes" : "no"));
    note("folder=" + utf8(userDataFolder));
    HMODULE self = nullptr;
    wchar_t dll[MAX_PATH] = L"";
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&note), &self);
    GetModuleFileNameW(self, dll, MAX_PATH);
    note("dll=" + utf8(dll));
    char mode[32] = "";
    GetEnvironmentVariableA("OSKELI_FAKE_WEBVIEW2", mode, sizeof mode);
    if (std::string(mode) == "refuse" || !handler) return E_FAIL;
    WNDCLASSW wc{};
    wc.lpfnWndProc = &deliver;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"FakeWebView2Runtime";
    RegisterClassW(&wc);
    HWND window = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    if (!window) return E_FAIL;
    handler->AddRef();
    PostMessageW(window, WM_APP + 7, 0, reinterpret_cast<LPARAM>(handler));
    return S_OK;
}
