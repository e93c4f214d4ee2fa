#pragma once
// The WinHTTP sessions of the process, one per user agent, kept for the whole run: the requests of
// one session share its pool of kept-alive connections, its name look-ups and TLS sessions, so the
// ranges of a download go over connections already made. A session uses the system's proxy
// (WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, Windows 8.1 and later: the user's proxy settings and
// their PAC script); where WinHttpOpen refuses that, the machine-wide WinHTTP proxy.
#include <windows.h>
#include <winhttp.h>

#include <string>

namespace http::win {

using OpenFn = HINTERNET(WINAPI*)(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR bypass, DWORD flags);

// The access types a session is opened with, the first one WinHttpOpen takes.
inline constexpr DWORD kAccessTypes[] = {WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY};

// Opens an asynchronous session through `open`; `chosen` receives the access type it took.
// nullptr when every access type was refused.
HINTERNET openSession(const std::wstring& userAgent, OpenFn open, DWORD& chosen);

// The process's session for a user agent, opened on first use; nullptr when none can be opened.
HINTERNET sessionFor(const std::wstring& userAgent);

struct SessionFacts {
    size_t opened = 0;     // sessions opened by sessionFor so far
    DWORD accessType = 0;  // of the last one
};
SessionFacts sessionFacts();

// The redirect policy of a request: redirects followed, except from https to http.
DWORD redirectPolicy(bool followRedirects);

// True when going from `fromUrl` to `toUrl` drops the encryption (https to http). A relative
// `toUrl` keeps the scheme it is resolved against.
bool dropsEncryption(const std::string& fromUrl, const std::string& toUrl);

}  // namespace http::win
