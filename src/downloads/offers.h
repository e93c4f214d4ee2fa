#pragma once
// Links a browser handed over, waiting for the user to add them: the headers each one's requests
// are to carry (referrer, cookies, agent), by URL, in memory only. The job made for such a URL
// takes its headers; unclaimed ones give way to newer ones beyond `kMostOffers`.
#include <string>

#include "downloads/download.h"

inline constexpr size_t kMostOffers = 64;

void offerHeaders(Downloads& dl, const std::string& url, RequestHeaders headers);
// The headers offered for `url`, removed from the offers; none when there were none. The caller
// holds dlMu.
RequestHeaders takeOfferedHeadersLocked(Downloads& dl, const std::string& url);
