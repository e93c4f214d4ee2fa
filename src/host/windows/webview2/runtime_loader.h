#pragma once
// Starts creating a WebView2 environment without Microsoft's static loader library (an MSVC
// library mingw-w64 cannot link): through a WebView2Loader.dll beside the executable when there
// is one, else straight through the installed runtime's EmbeddedBrowserWebView.dll.
#include <windows.h>

#include <WebView2.h>

#include <string>

// The result of the start; on success `done` is called later (or at once) with the environment.
// On failure `why` says what was missing.
HRESULT startWebViewEnvironment(const std::wstring& userDataFolder,
                                ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done, std::string& why);
