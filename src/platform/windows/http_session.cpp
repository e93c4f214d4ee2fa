#include "platform/windows/http_session.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

namespace http::win {
namespace {

struct Sessions {
    std::mutex mu;
    std::map<std::wstring, HINTERNET> byAgent;
    SessionFacts facts;
};

// Never destroyed: a download thread may still use a session while the process ends.
Sessions& sessions() {
    static auto* s = new Sessions;
    return *s;
}

bool hasScheme(const std::string& url, const std::string& scheme) {
    if (url.size() <= scheme.size() + 3) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return url.compare(scheme.size(), 3, "://") == 0;
}

}  // namespace

HINTERNET openSession(const std::wstring& userAgent, OpenFn open, DWORD& chosen) {
    for (DWORD type : kAccessTypes) {
        HINTERNET h = open(userAgent.c_str(), type, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
        if (h) {
            chosen = type;
            return h;
        }
    }
    return nullptr;
}

HINTERNET sessionFor(const std::wstring& userAgent) {
    Sessions& s = sessions();
    std::lock_guard lk(s.mu);
    auto it = s.byAgent.find(userAgent);
    if (it != s.byAgent.end()) return it->second;
    DWORD type = 0;
    HINTERNET h = openSession(userAgent, WinHttpOpen, type);
    if (!h) return nullptr;
    s.byAgent.emplace(userAgent, h);
    ++s.facts.opened;
    s.facts.accessType = type;
    return h;
}

SessionFacts sessionFacts() {
    Sessions& s = sessions();
    std::lock_guard lk(s.mu);
    return s.facts;
}

DWORD redirectPolicy(bool followRedirects) {
    return followRedirects ? WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP
                           : WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
}

bool dropsEncryption(const std::string& fromUrl, const std::string& toUrl) {
    return hasScheme(fromUrl, "https") && hasScheme(toUrl, "http");
}

}  // namespace http::win
