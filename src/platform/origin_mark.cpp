#include "platform/origin_mark.h"

#include <charconv>
#include <cstdio>

namespace platform {

std::string urlForMark(std::string_view url) {
    url = url.substr(0, url.find('#'));
    std::string kept(url);
    if (size_t scheme = url.find("://"); scheme != std::string_view::npos) {
        size_t from = scheme + 3;
        size_t end = url.find_first_of("/?", from);
        std::string_view authority = url.substr(from, end == std::string_view::npos ? url.npos : end - from);
        if (size_t at = authority.rfind('@'); at != std::string_view::npos)
            kept = std::string(url.substr(0, from)) + std::string(url.substr(from + at + 1));
    }
    std::string out;
    for (char c : kept) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", b);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::string zoneIdentifierText(const OriginMark& mark) {
    std::string text = "[ZoneTransfer]\r\nZoneId=" + std::to_string(mark.zone) + "\r\n";
    if (!mark.referrerUrl.empty()) text += "ReferrerUrl=" + urlForMark(mark.referrerUrl) + "\r\n";
    if (!mark.hostUrl.empty()) text += "HostUrl=" + urlForMark(mark.hostUrl) + "\r\n";
    return text;
}

std::optional<OriginMark> parseZoneIdentifier(std::string_view text) {
    OriginMark mark;
    bool inSection = false, zoned = false, host = false, referrer = false;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.starts_with('[')) {
            inSection = line == "[ZoneTransfer]";
            continue;
        }
        size_t eq = line.find('=');
        if (!inSection || eq == std::string_view::npos) continue;
        std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
        // The first value of a key counts, as the system reads it.
        if (key == "ZoneId" && !zoned) {
            auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), mark.zone);
            zoned = ec == std::errc() && p == value.data() + value.size() && mark.zone >= 0;
            if (!zoned) return std::nullopt;
        } else if (key == "HostUrl" && !host) {
            mark.hostUrl = std::string(value), host = true;
        } else if (key == "ReferrerUrl" && !referrer) {
            mark.referrerUrl = std::string(value), referrer = true;
        }
    }
    if (!zoned) return std::nullopt;
    return mark;
}

Status markDownloaded(const NativePath& file, const std::string& url, const std::string& referrer) {
    return putOriginMark(file, {3, urlForMark(url), urlForMark(referrer)});
}

}  // namespace platform
