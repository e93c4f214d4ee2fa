#include "downloads/offers.h"

#include <algorithm>

void offerHeaders(Downloads& dl, const std::string& url, RequestHeaders headers) {
    util::MutexLock lk(dl.dlMu);
    auto& offers = dl.offers;
    std::erase_if(offers, [&](const auto& o) { return o.first == url; });
    if (headers.empty()) return;
    offers.emplace_back(url, std::move(headers));
    if (offers.size() > kMostOffers) offers.erase(offers.begin());
}

RequestHeaders takeOfferedHeadersLocked(Downloads& dl, const std::string& url) {
    auto& offers = dl.offers;
    auto it = std::find_if(offers.begin(), offers.end(), [&](const auto& o) { return o.first == url; });
    if (it == offers.end()) return {};
    RequestHeaders h = std::move(it->second);
    offers.erase(it);
    return h;
}
