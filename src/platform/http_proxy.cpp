#include <mutex>

#include "platform/http_client.h"

namespace http {
namespace {

std::mutex proxyMu;
Proxy& proxyRecord() {
    static Proxy p;
    return p;
}

}  // namespace

void setProxy(const Proxy& proxy) {
    std::lock_guard lk(proxyMu);
    proxyRecord() = proxy;
}

Proxy currentProxy() {
    std::lock_guard lk(proxyMu);
    return proxyRecord();
}

std::string manualProxyUrl(const Proxy& p) {
    if (p.mode != Proxy::Mode::manual || p.host.empty() || p.port <= 0 || p.port > 65535) return "";
    // An IPv6 address goes in brackets.
    std::string host = p.host.find(':') != std::string::npos && p.host.front() != '[' ? "[" + p.host + "]" : p.host;
    return std::string(p.socks5 ? "socks5h://" : "http://") + host + ":" + std::to_string(p.port);
}

}  // namespace http
