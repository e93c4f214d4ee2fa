#include "platform/http_client.h"

#include <curl/curl.h>
#include <gio/gio.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <mutex>
#include <string_view>

namespace http {
namespace {

constexpr size_t kHeaderLimit = 256 * 1024;  // all header lines of one response

struct Call {
    Hooks* hooks;
    Response* resp;
    CURL* easy;
    long stallSeconds;
    bool headersDelivered = false;
    bool stoppedByHook = false;
    bool stalled = false;
    size_t headerBytes = 0;  // of the current response
    curl_off_t lastNow = -1;  // bytes received at the last sign of life
    std::chrono::steady_clock::time_point lastLife = std::chrono::steady_clock::now();

    void noteHeaders() {
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        curl_off_t len = -1;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len);
        resp->status = code;
        resp->contentLength = len;
    }

    bool deliverHeaders() {
        if (headersDelivered) return true;
        headersDelivered = true;
        noteHeaders();
        if (hooks->onHeaders && !hooks->onHeaders(*resp)) {
            stoppedByHook = true;
            return false;
        }
        return true;
    }
};

std::string trim(std::string s) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

size_t onHeaderLine(char* data, size_t size, size_t n, void* user) {
    auto* call = static_cast<Call*>(user);
    std::string line(data, size * n);
    bool statusLine = line.rfind("HTTP/", 0) == 0;
    if (statusLine) call->headerBytes = 0;
    // A head that never ends would grow without bound and, since no body byte arrives, never
    // count as a stall: past the limit the request fails.
    call->headerBytes += line.size();
    if (call->headerBytes > kHeaderLimit) return 0;
    if (statusLine) {
        call->resp->headers.clear();  // a new response (after a redirect or a 100 Continue)
        // "HTTP/1.1 404 Not Found": the text after the code, when the server gave one.
        auto code = line.find(' ');
        auto text = code == std::string::npos ? std::string::npos : line.find(' ', code + 1);
        call->resp->reason = text == std::string::npos ? std::string() : trim(line.substr(text + 1));
    } else if (auto colon = line.find(':'); colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        call->resp->headers[trim(name)] = trim(line.substr(colon + 1));
    }
    return size * n;
}

size_t onBodyPiece(char* data, size_t size, size_t n, void* user) {
    auto* call = static_cast<Call*>(user);
    if (!call->deliverHeaders()) return 0;
    if (call->hooks->onBody && !call->hooks->onBody(data, size * n)) {
        call->stoppedByHook = true;
        return 0;
    }
    return size * n;
}

// Called often while data flows and about once a second while the connection is silent.
int onProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t) {
    auto* call = static_cast<Call*>(user);
    auto now = std::chrono::steady_clock::now();
    if (dlnow != call->lastNow) {
        call->lastNow = dlnow;
        call->lastLife = now;
    } else if (call->stallSeconds > 0 && now - call->lastLife >= std::chrono::seconds(call->stallSeconds)) {
        call->stalled = true;
        return 1;
    }
    if (call->hooks->stop && call->hooks->stop()) {
        call->stoppedByHook = true;
        return 1;
    }
    return 0;
}

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::string hostOf(const std::string& url) {
    CURLU* u = curl_url();
    if (!u) return "";
    std::string host;
    char* scheme = nullptr;
    char* h = nullptr;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        (std::string_view(scheme) == "http" || std::string_view(scheme) == "https") &&
        curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK)
        host = h;
    curl_free(scheme);
    curl_free(h);
    curl_url_cleanup(u);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return host;
}

namespace {

// A fixed receive buffer instead of the system's growing one (see Request::receiveWindowBytes).
int setReceiveWindow(void* data, curl_socket_t fd, curlsocktype purpose) {
    if (purpose == CURLSOCKTYPE_IPCXN) {
        int bytes = *static_cast<int*>(data);
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    }
    return CURL_SOCKOPT_OK;
}

// The desktop's proxy for the URL (GNOME's or KDE's settings through GIO); "" for a direct
// connection or when the desktop says nothing, which leaves libcurl to https_proxy and all_proxy.
std::string desktopProxyFor(const std::string& url) {
    GProxyResolver* resolver = g_proxy_resolver_get_default();
    if (!resolver) return "";
    gchar** found = g_proxy_resolver_lookup(resolver, url.c_str(), nullptr, nullptr);
    std::string out;
    if (found && found[0] && std::string_view(found[0]) != "direct://") out = found[0];
    g_strfreev(found);
    if (out.rfind("socks://", 0) == 0) out = "socks5h://" + out.substr(8);
    else if (out.rfind("socks5://", 0) == 0)
        out = "socks5h://" + out.substr(9);
    return out;
}

// Sends the request through the proxy of the setting.
void useProxy(CURL* easy, const std::string& url, const Proxy& p) {
    if (p.mode == Proxy::Mode::none) {
        curl_easy_setopt(easy, CURLOPT_PROXY, "");  // not even the environment's
        return;
    }
    if (p.mode == Proxy::Mode::system) {
        std::string desktop = desktopProxyFor(url);
        if (!desktop.empty()) curl_easy_setopt(easy, CURLOPT_PROXY, desktop.c_str());
        return;
    }
    std::string address = manualProxyUrl(p);
    // A manual proxy without an address reaches nothing, rather than going around the proxy.
    curl_easy_setopt(easy, CURLOPT_PROXY, address.empty() ? "http://0.0.0.0:1" : address.c_str());
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
    if (!p.user.empty()) {
        curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, p.user.c_str());
        curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, p.password.c_str());
        curl_easy_setopt(easy, CURLOPT_PROXYAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST);
    }
}

}  // namespace

End perform(const Request& req, Hooks& hooks, Response& resp) {
    globalInit();
    resp = Response{};
    CURL* easy = curl_easy_init();
    if (!easy) return End::Failed;
    Call call{&hooks, &resp, easy, req.stallSeconds};
    // Only the listed headers (and Host): the library's default "Accept" is taken out.
    curl_slist* list = curl_slist_append(nullptr, "Accept:");
    for (const auto& h : req.headers) list = curl_slist_append(list, h.c_str());

    // A fragment names something for the client (a digest, say); it is never sent.
    std::string target = req.url.substr(0, req.url.find('#'));
    curl_easy_setopt(easy, CURLOPT_URL, target.c_str());
    curl_easy_setopt(easy, CURLOPT_USERAGENT, req.userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    if (!req.user.empty()) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, req.user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, req.password.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST);
    }
    const Proxy proxy = currentProxy();
    useProxy(easy, target, proxy);  // libcurl copies the texts it is given
    if (req.head) curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, req.followRedirects ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    if (req.timeoutMs > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, req.timeoutMs);
    if (req.stallSeconds > 0) curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, req.stallSeconds);
    if (req.bufferBytes) curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, static_cast<long>(req.bufferBytes));
    int receiveWindow = req.receiveWindowBytes;
    if (receiveWindow > 0) {
        curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, setReceiveWindow);
        curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, &receiveWindow);
    }
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeaderLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &call);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBodyPiece);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &call);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &call);

    CURLcode rc = curl_easy_perform(easy);
    End end;
    if (call.stalled) {
        if (!call.headersDelivered) call.noteHeaders();
        end = End::Failed;
    } else if (call.stoppedByHook) {
        if (!call.headersDelivered) call.noteHeaders();
        end = End::Stopped;
    } else if (rc == CURLE_OK) {
        end = call.deliverHeaders() ? End::Complete : End::Stopped;
    } else {
        if (!call.headersDelivered) call.noteHeaders();
        end = End::Failed;
    }
    curl_slist_free_all(list);
    curl_easy_cleanup(easy);
    return end;
}

}  // namespace http
