#include "downloads/request_headers.h"

namespace {

bool headerSafe(const std::string& v) {
    if (v.empty() || v.size() > 16384) return false;
    for (unsigned char c : v)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace

void RequestHeaders::applyTo(http::Request& req) const {
    if (!userAgent.empty()) req.userAgent = userAgent;
    if (!user.empty()) {
        req.user = user;
        req.password = password;
    }
    req.headers.insert(req.headers.end(), lines.begin(), lines.end());
}

RequestHeaders browserHeaders(const std::string& referrer, const std::string& cookies, const std::string& userAgent) {
    RequestHeaders h;
    if (headerSafe(userAgent)) h.userAgent = userAgent;
    if (headerSafe(referrer) && !http::hostOf(referrer).empty()) h.lines.push_back("Referer: " + referrer);
    if (headerSafe(cookies)) h.lines.push_back("Cookie: " + cookies);
    return h;
}
