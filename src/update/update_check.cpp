#include "update/update_check.h"

#include <algorithm>

#include "platform/http_client.h"
#include "update/release_info.h"
#include "update/version.h"
#include "util/json.h"

namespace {

constexpr size_t kMaxPageBytes = 8 * 1024 * 1024;
constexpr long kTimeoutMs = 20000;

}  // namespace

UpdateStatus checkForUpdate(const std::string& pageUrl) {
    UpdateStatus s;
    s.Current = kCurrentVersion;
    s.Page = pageUrl;
    std::string host = http::hostOf(pageUrl);
    if (host.empty()) {
        s.Notes = "invalid update source URL";
        return s;
    }
    http::Request req{pageUrl, "Mozilla/5.0 (Windows NT 10.0; Win64; x64)",
                      {"Accept: text/html,application/json;q=0.9,*/*;q=0.8"}, false, kTimeoutMs};
    std::string body;
    bool truncated = false;
    http::Hooks hooks;
    hooks.onHeaders = [](const http::Response& r) { return r.status == 200; };  // other bodies are not read
    hooks.onBody = [&](const char* p, size_t n) {
        size_t room = kMaxPageBytes - body.size();
        body.append(p, std::min(n, room));
        truncated = n >= room;
        return !truncated;
    };
    http::Response resp;
    http::End end = http::perform(req, hooks, resp);
    if (resp.status == 0) {
        s.Notes = "could not reach " + host;
        return s;
    }
    if (resp.status != 200) {
        s.Notes = host + " returned HTTP " + std::to_string(resp.status);
        return s;
    }
    if (end == http::End::Failed || (end == http::End::Stopped && !truncated)) {
        s.Notes = "could not read the app page";
        return s;
    }
    auto release = readReleaseInfo(body);
    if (!release) {
        s.Notes = "app page did not contain version information";
        return s;
    }
    s.Latest = release->latest;
    s.URL = release->url;
    s.Notes = release->notes;
    s.Status = compareSemver(s.Latest, kCurrentVersion) > 0 && !s.URL.empty() ? "available" : "up_to_date";
    return s;
}

std::string updateStatusJson(const UpdateStatus& s) {
    std::string out;
    util::JsonWriter w(out);
    w.beginObject()
        .member("status", s.Status)
        .member("current", s.Current)
        .member("latest", s.Latest)
        .member("url", s.URL)
        .member("page", s.Page)
        .member("notes", s.Notes)
        .endObject();
    return out;
}
