// The HTTP client on WinHTTP, used asynchronously: the calling thread waits for each step's
// completion in short slices, so that it can poll the stop hook and notice a stall or the
// deadline in between, and every hook runs on the calling thread. Requests go through the
// process's session for their user agent (http_session.h), so they reuse its connections.
#include "platform/http_client.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/windows/http_session.h"
#include "platform/windows/text_wide.h"

namespace http {
namespace {

using Clock = std::chrono::steady_clock;

constexpr DWORD kHeaderLimit = 256 * 1024;  // all header lines of one response
constexpr auto kPollSlice = std::chrono::milliseconds(100);

struct WinHttpHandle {
    HINTERNET h = nullptr;
    ~WinHttpHandle() {
        if (h) WinHttpCloseHandle(h);
    }
};

// What the status callback hands to the waiting thread.
struct Completion {
    std::mutex mu;
    std::condition_variable cv;
    DWORD status = 0;   // WINHTTP_CALLBACK_STATUS_* of the last completion
    DWORD bytes = 0;    // of DATA_AVAILABLE and READ_COMPLETE
    DWORD error = 0;    // of REQUEST_ERROR
    bool done = false;
    std::string buf;  // what a read fills: it lives as long as the request can still write to it
};

void CALLBACK onStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
    auto* c = reinterpret_cast<Completion*>(context);
    if (!c) return;
    // The last callback of the request: the record is the callback's alone by then.
    if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) return delete c;
    std::lock_guard lk(c->mu);
    switch (status) {
        case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
        case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE: c->status = status, c->done = true; break;
        case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
            c->status = status, c->bytes = *static_cast<DWORD*>(info), c->done = true;
            break;
        case WINHTTP_CALLBACK_STATUS_READ_COMPLETE: c->status = status, c->bytes = length, c->done = true; break;
        case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
            c->status = status, c->error = static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError, c->done = true;
            break;
        default: return;
    }
    c->cv.notify_all();
}

std::string trim(std::string s) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

struct UrlParts {
    std::wstring host, path;
    INTERNET_PORT port = 0;
    bool https = false;
};

bool crack(const std::string& url, UrlParts& out) {
    std::wstring w = platform::win::widen(url);
    URL_COMPONENTS uc{};
    uc.dwStructSize = sizeof uc;
    uc.dwSchemeLength = uc.dwHostNameLength = uc.dwUrlPathLength = uc.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (w.empty() || !WinHttpCrackUrl(w.c_str(), static_cast<DWORD>(w.size()), 0, &uc)) return false;
    if (uc.nScheme != INTERNET_SCHEME_HTTP && uc.nScheme != INTERNET_SCHEME_HTTPS) return false;
    out.https = uc.nScheme == INTERNET_SCHEME_HTTPS;
    out.host.assign(uc.lpszHostName, uc.dwHostNameLength);
    out.port = uc.nPort;
    out.path.assign(uc.lpszUrlPath, uc.dwUrlPathLength);
    if (uc.lpszExtraInfo) out.path.append(uc.lpszExtraInfo, uc.dwExtraInfoLength);
    if (out.path.empty()) out.path = L"/";
    return !out.host.empty();
}

class Call {
public:
    Call(const Request& req, Hooks& hooks, Response& resp) : req_(req), hooks_(hooks), resp_(resp) {}

    // Callbacks may still come after the request handle is closed, until the one that says it is
    // closing, which frees the completion record. The close is not waited for: a step the system
    // cannot cancel at once (wine's blocking reads) must not hold up the caller.
    ~Call() {
        if (request_.h) WinHttpCloseHandle(request_.h);
        request_.h = nullptr;
        if (!callbackSet_) delete c_;
    }

    End run() {
        std::string target = req_.url.substr(0, req_.url.find('#'));  // a fragment is never sent
        UrlParts url;
        if (!crack(target, url)) return End::Failed;
        HINTERNET session = http::win::sessionFor(platform::win::widen(req_.userAgent));
        if (!session) return End::Failed;
        connection_.h = WinHttpConnect(session, url.host.c_str(), url.port, 0);
        if (!connection_.h) return End::Failed;
        request_.h = WinHttpOpenRequest(connection_.h, req_.head ? L"HEAD" : L"GET", url.path.c_str(), nullptr,
                                        WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                        url.https ? WINHTTP_FLAG_SECURE : 0);
        if (!request_.h) return End::Failed;
        if (!useProxy()) return End::Failed;
        // The stall limit bounds every single wait of the connection; the whole request's limit is
        // watched here.
        int wait = req_.stallSeconds > 0 ? static_cast<int>(req_.stallSeconds * 1000) : 0;
        WinHttpSetTimeouts(request_.h, wait, wait, wait, wait);
        configure();
        DWORD_PTR context = reinterpret_cast<DWORD_PTR>(c_);
        if (!WinHttpSetOption(request_.h, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context) ||
            WinHttpSetStatusCallback(request_.h, onStatus,
                                     WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES,
                                     0) == WINHTTP_INVALID_STATUS_CALLBACK)
            return End::Failed;
        callbackSet_ = true;
        std::wstring headers;
        for (const auto& h : req_.headers) headers += platform::win::widen(h) + L"\r\n";
        lastLife_ = Clock::now();
        auto exchange = [&] {
            return start([&] {
                       return WinHttpSendRequest(
                           request_.h, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                           static_cast<DWORD>(headers.size()), WINHTTP_NO_REQUEST_DATA, 0, 0, context);
                   }) &&
                   await() && start([&] { return WinHttpReceiveResponse(request_.h, nullptr); }) && await();
        };
        if (!exchange()) return failedEnd();
        noteHeaders();
        // A server that asks for a login gets the one given, once, by the strongest scheme it offers.
        if (resp_.status == 401 && !req_.user.empty() && setLogin()) {
            if (!exchange()) return failedEnd();
            noteHeaders();
        }
        if (req_.followRedirects && droppedEncryption(target)) return End::Failed;
        if (hooks_.onHeaders && !hooks_.onHeaders(resp_)) return End::Stopped;
        return req_.head ? End::Complete : readBody();
    }

private:
    bool setLogin() {
        DWORD schemes = 0, first = 0, target = 0;
        if (!WinHttpQueryAuthSchemes(request_.h, &schemes, &first, &target)) return false;
        DWORD scheme = (schemes & WINHTTP_AUTH_SCHEME_DIGEST)  ? WINHTTP_AUTH_SCHEME_DIGEST
                       : (schemes & WINHTTP_AUTH_SCHEME_BASIC) ? WINHTTP_AUTH_SCHEME_BASIC
                                                               : 0;
        if (!scheme) return false;
        std::wstring user = platform::win::widen(req_.user), password = platform::win::widen(req_.password);
        return WinHttpSetCredentials(request_.h, WINHTTP_AUTH_TARGET_SERVER, scheme, user.c_str(), password.c_str(),
                                     nullptr);
    }

    // The proxy of the setting on this request; the session's own is the system's (WinHTTP's
    // automatic proxy). WinHTTP speaks to no SOCKS proxy: such a request fails rather than go
    // around the proxy the user chose.
    bool useProxy() {
        const Proxy p = currentProxy();
        if (p.mode == Proxy::Mode::system) return true;
        WINHTTP_PROXY_INFO info{};
        std::wstring address;
        if (p.mode == Proxy::Mode::none) {
            info.dwAccessType = WINHTTP_ACCESS_TYPE_NO_PROXY;
        } else {
            if (p.socks5 || p.host.empty() || p.port <= 0) return false;
            address = platform::win::widen(p.host + ":" + std::to_string(p.port));
            info.dwAccessType = WINHTTP_ACCESS_TYPE_NAMED_PROXY;
            info.lpszProxy = address.data();
        }
        if (!WinHttpSetOption(request_.h, WINHTTP_OPTION_PROXY, &info, sizeof info)) return false;
        if (p.mode == Proxy::Mode::manual && !p.user.empty()) {
            std::wstring user = platform::win::widen(p.user), password = platform::win::widen(p.password);
            WinHttpSetOption(request_.h, WINHTTP_OPTION_PROXY_USERNAME, user.data(), static_cast<DWORD>(user.size()));
            WinHttpSetOption(request_.h, WINHTTP_OPTION_PROXY_PASSWORD, password.data(),
                             static_cast<DWORD>(password.size()));
        }
        return true;
    }

    void configure() {
        DWORD policy = http::win::redirectPolicy(req_.followRedirects);
        WinHttpSetOption(request_.h, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
        DWORD redirects = 10, headerLimit = kHeaderLimit;
        WinHttpSetOption(request_.h, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects, sizeof redirects);
        WinHttpSetOption(request_.h, WINHTTP_OPTION_MAX_RESPONSE_HEADER_SIZE, &headerLimit, sizeof headerLimit);
        if (req_.bufferBytes) chunk_ = std::clamp<size_t>(req_.bufferBytes, 1024, 1 << 20);
    }

    // The answer came over http for an https request, or it is the redirect to http that the
    // policy did not follow: either way the request fails rather than hand over what it got.
    bool droppedEncryption(const std::string& requested) {
        std::string now = currentUrl();
        bool redirect = resp_.status >= 300 && resp_.status < 400;
        return http::win::dropsEncryption(requested, now) ||
               (redirect && http::win::dropsEncryption(now.empty() ? requested : now, resp_.header("location")));
    }

    std::string currentUrl() {
        DWORD bytes = 0;
        WinHttpQueryOption(request_.h, WINHTTP_OPTION_URL, nullptr, &bytes);
        if (bytes == 0) return "";
        std::wstring url(bytes / sizeof(wchar_t) + 1, L'\0');
        if (!WinHttpQueryOption(request_.h, WINHTTP_OPTION_URL, url.data(), &bytes)) return "";
        url.resize(bytes / sizeof(wchar_t));
        while (!url.empty() && url.back() == L'\0') url.pop_back();
        return platform::win::narrow(url);
    }

    // Starts one asynchronous step; its completion is awaited with await().
    template <typename F>
    bool start(F&& call) {
        {
            std::lock_guard lk(c_->mu);
            c_->done = false;
        }
        return call();
    }

    // Waits for the step begun last, in slices: between them the stop hook is asked, and the stall
    // and the deadline are checked. False when the step failed or the wait was given up (the
    // reason is kept for failedEnd()).
    bool await() {
        for (;;) {
            {
                std::unique_lock lk(c_->mu);
                if (c_->cv.wait_for(lk, kPollSlice, [&] { return c_->done; })) {
                    lastLife_ = Clock::now();
                    return c_->status != WINHTTP_CALLBACK_STATUS_REQUEST_ERROR;
                }
            }
            auto now = Clock::now();
            if (hooks_.stop && hooks_.stop()) return stopped_ = true, false;
            if (req_.stallSeconds > 0 && now - lastLife_ >= std::chrono::seconds(req_.stallSeconds)) return false;
            if (req_.timeoutMs > 0 && now - begun_ >= std::chrono::milliseconds(req_.timeoutMs)) return false;
        }
    }

    End failedEnd() {
        if (!headersNoted_) noteHeaders();
        return stopped_ ? End::Stopped : End::Failed;
    }

    // One header value as text; "" when the answer has none.
    std::string queryText(DWORD what) {
        DWORD bytes = 0;
        WinHttpQueryHeaders(request_.h, what, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &bytes, WINHTTP_NO_HEADER_INDEX);
        if (bytes == 0) return "";
        std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
        if (!WinHttpQueryHeaders(request_.h, what, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &bytes,
                                 WINHTTP_NO_HEADER_INDEX))
            return "";
        text.resize(bytes / sizeof(wchar_t));
        return trim(platform::win::narrow(text));
    }

    void noteHeaders() {
        headersNoted_ = true;
        DWORD code = 0, size = sizeof code;
        if (!WinHttpQueryHeaders(request_.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                 WINHTTP_HEADER_NAME_BY_INDEX, &code, &size, WINHTTP_NO_HEADER_INDEX))
            return;
        resp_.status = static_cast<long>(code);
        resp_.reason = queryText(WINHTTP_QUERY_STATUS_TEXT);
        DWORD bytes = 0;
        WinHttpQueryHeaders(request_.h, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &bytes,
                            WINHTTP_NO_HEADER_INDEX);
        std::wstring raw(bytes / sizeof(wchar_t) + 1, L'\0');
        if (!WinHttpQueryHeaders(request_.h, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, raw.data(),
                                 &bytes, WINHTTP_NO_HEADER_INDEX))
            return;
        raw.resize(bytes / sizeof(wchar_t));
        std::string text = platform::win::narrow(raw);
        resp_.headers.clear();
        for (size_t at = text.find("\r\n"); at != std::string::npos && at + 2 < text.size();) {
            size_t end = text.find("\r\n", at + 2);
            std::string line = text.substr(at + 2, (end == std::string::npos ? text.size() : end) - at - 2);
            at = end;
            auto colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::string name = line.substr(0, colon);
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            resp_.headers[trim(name)] = trim(line.substr(colon + 1));
        }
        std::string length = resp_.header("content-length");
        if (!length.empty() && length.find_first_not_of("0123456789") == std::string::npos && length.size() < 19)
            resp_.contentLength = std::stoll(length);
    }

    End readBody() {
        std::string& buf = c_->buf;
        buf.assign(chunk_, '\0');
        for (;;) {
            if (!start([&] { return WinHttpQueryDataAvailable(request_.h, nullptr); }) || !await()) return failedEnd();
            DWORD available;
            {
                std::lock_guard lk(c_->mu);
                available = c_->bytes;
            }
            if (available == 0) return End::Complete;
            while (available > 0) {
                DWORD want = static_cast<DWORD>(std::min<size_t>(available, buf.size()));
                if (!start([&] { return WinHttpReadData(request_.h, buf.data(), want, nullptr); }) || !await())
                    return failedEnd();
                DWORD got;
                {
                    std::lock_guard lk(c_->mu);
                    got = c_->bytes;
                }
                if (got == 0) return End::Complete;
                if (hooks_.onBody && !hooks_.onBody(buf.data(), got)) return End::Stopped;
                available -= std::min(available, got);
            }
        }
    }

    const Request& req_;
    Hooks& hooks_;
    Response& resp_;
    Completion* c_ = new Completion;
    WinHttpHandle connection_;
    WinHttpHandle request_;  // closed by ~Call
    Clock::time_point begun_ = Clock::now(), lastLife_ = Clock::now();
    size_t chunk_ = 64 * 1024;
    bool stopped_ = false, headersNoted_ = false, callbackSet_ = false;
};

}  // namespace

std::string hostOf(const std::string& url) {
    UrlParts parts;
    if (!crack(url.substr(0, url.find('#')), parts)) return "";
    std::string host = platform::win::narrow(parts.host);
    // An IPv6 address comes with its brackets, or (under some versions) only the opening one.
    if (host.starts_with('[')) {
        auto open = url.find("://[");
        auto close = url.find(']', open);
        if (open == std::string::npos || close == std::string::npos) return "";
        return url.substr(open + 4, close - open - 4);
    }
    return host;
}

End perform(const Request& req, Hooks& hooks, Response& resp) {
    resp = Response{};
    Call call(req, hooks, resp);
    return call.run();
}

}  // namespace http
