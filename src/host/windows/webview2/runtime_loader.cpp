#include "host/windows/webview2/runtime_loader.h"

#include "host/windows/webview2_runtime.h"
#include "platform/shell.h"
#include "platform/windows/text_wide.h"

namespace {

using PublicCreate = HRESULT(STDMETHODCALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                                                 ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);
// The runtime's own entry: whether it may reuse a running browser process, the runtime's kind
// (0: the installed runtime), the user data folder, options, the handler.
using RuntimeCreate = HRESULT(STDMETHODCALLTYPE*)(bool, int, PCWSTR, IUnknown*,
                                                  ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

template <class F>
F entryOf(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

HRESULT startWebViewEnvironment(const std::wstring& userDataFolder,
                                ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done, std::string& why) {
    auto self = platform::selfExecutable();
    const std::string exe = self ? self->text() : "";
    const std::string beside = exe.substr(0, exe.find_last_of('\\') + 1) + "WebView2Loader.dll";
    HMODULE loader = exe.empty() ? nullptr
                                 : LoadLibraryExW(platform::win::widen(beside).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (loader) {
        if (auto create = entryOf<PublicCreate>(loader, "CreateCoreWebView2EnvironmentWithOptions")) {
            HRESULT hr = create(nullptr, userDataFolder.c_str(), nullptr, done);
            if (FAILED(hr)) why = "WebView2Loader.dll could not start the WebView2 runtime";
            return hr;
        }
        FreeLibrary(loader);
    }
    auto folder = pickRuntimeFolder(installedRuntimeRecords());
    if (!folder) {
        why = "the WebView2 runtime is not installed";
        return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    }
    // Kept loaded: the environment is made asynchronously and lives as long as the process.
    HMODULE client = LoadLibraryExW(platform::win::widen(runtimeClientDll(*folder)).c_str(), nullptr,
                                    LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!client) {
        why = "the WebView2 runtime's library could not be loaded";
        return HRESULT_FROM_WIN32(GetLastError());
    }
    auto create = entryOf<RuntimeCreate>(client, "CreateWebViewEnvironmentWithOptionsInternal");
    if (!create) {
        why = "the WebView2 runtime's library has no entry to start it";
        return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    }
    HRESULT hr = create(true, 0, userDataFolder.c_str(), nullptr, done);
    if (FAILED(hr)) why = "the WebView2 runtime could not be started";
    return hr;
}
