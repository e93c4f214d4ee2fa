#include "downloads/probe.h"

#include <algorithm>
#include <cctype>

#include "downloads/http_status.h"
#include "platform/http_client.h"

namespace {
constexpr const char* kAgent = "Mozilla/5.0";

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}
}  // namespace

int64_t parseDecimal(const std::string& s) {
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    if (b == std::string::npos) return -1;
    std::string t = s.substr(b, e - b + 1);
    if (t.size() > 18 || t.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoll(t);
}

int64_t contentRangeTotal(const std::string& value) {
    auto slash = value.rfind('/');
    if (slash == std::string::npos) return -1;
    return parseDecimal(value.substr(slash + 1));
}

ProbeResult probeTotalRange(const std::string& url, long timeoutMs, const std::function<bool()>& stop,
                            const RequestHeaders& sent) {
    bool stopped = false;
    auto stopHook = [&] { return stopped = stopped || (stop && stop()); };
    http::Hooks none;
    none.stop = stopHook;
    http::Response r;
    http::Request head{url, kAgent, {}, true, timeoutMs};
    sent.applyTo(head);
    http::perform(head, none, r);
    if (stopped) return {0, false, true, {}};
    // Only an answer that carries the file tells its size; a refusal goes on to the GET, whose
    // status then decides.
    if (carriesFile(r.status) && r.contentLength > 0 && lower(r.header("accept-ranges")) == "bytes")
        return {r.contentLength, true, false, r.headers};

    http::Hooks unread;
    unread.onBody = [](const char*, size_t) { return false; };  // the body is closed unread
    unread.stop = stopHook;
    http::Request get{url, kAgent, {"Range: bytes=0-0"}, false, timeoutMs};
    sent.applyTo(get);
    http::perform(get, unread, r);
    if (stopped) return {0, false, true, {}};
    if (r.status == 0) return {0, false, false, {}};
    if (!carriesFile(r.status) && r.status != 416) {
        ProbeResult refused{0, false, false, r.headers};
        refused.refusal = r.status;
        refused.reason = r.reason;
        return refused;
    }
    if (r.status == 206) {
        int64_t total = contentRangeTotal(r.header("content-range"));
        if (total > 0) return {total, true, false, r.headers};
    }
    return {r.contentLength, false, false, r.headers};
}
