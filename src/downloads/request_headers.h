#pragma once
// What a download's requests carry besides the bytes asked for, when the link came from a
// browser: its user agent, the page it was on (Referer) and the site's cookies for the link. A
// job's set is fixed when the job is made and kept in memory only: cookies are secrets, so they
// are never written to the jobs file or any log.
#include <string>
#include <vector>

#include "platform/http_client.h"

struct RequestHeaders {
    std::string userAgent;           // "": the engine's own
    std::vector<std::string> lines;  // "Name: value"
    // The server's login the user gave (logins.h); in memory only, like the cookies.
    std::string user, password;

    bool empty() const { return userAgent.empty() && lines.empty() && user.empty(); }
    // Sets the request's agent and login (when given) and adds the lines.
    void applyTo(http::Request& req) const;
};

// The headers for a browser's referrer, cookie header and user agent; a value that holds a line
// break or another control character (which could add a header of its own) is left out, and so
// is a referrer that is not an http or https address.
RequestHeaders browserHeaders(const std::string& referrer, const std::string& cookies, const std::string& userAgent);
