#include "downloads/browser_offer.h"

#include "downloads/offers.h"
#include "platform/http_client.h"
#include "util/json.h"
#include "util/json_read.h"

std::optional<BrowserOffer> parseBrowserOffer(const std::string& message) {
    util::Json j = util::parseJson(message);
    if (!j.is_object()) return std::nullopt;
    auto list = j.find("downloads");
    if (list == j.end() || !list->is_array() || list->size() > kMostOfferedLinks) return std::nullopt;
    BrowserOffer offer;
    offer.userAgent = util::textMember(j, "user_agent");
    offer.start = util::trueMember(j, "start");
    for (const auto& e : *list) {
        if (!e.is_object()) continue;
        OfferedLink l{util::textMember(e, "url"), util::textMember(e, "name"), util::textMember(e, "referrer"),
                      util::textMember(e, "cookies")};
        if (http::hostOf(l.url).empty()) continue;
        offer.links.push_back(std::move(l));
    }
    if (offer.links.empty()) return std::nullopt;
    return offer;
}

void acceptBrowserOffer(Downloads& dl, const BrowserOffer& offer) {
    for (const auto& l : offer.links) offerHeaders(dl, l.url, browserHeaders(l.referrer, l.cookies, offer.userAgent));
    util::MutexLock lk(dl.dlMu);
    for (const auto& l : offer.links) dl.offeredLinks.push_back({l.url, l.name, l.referrer, offer.start});
    while (dl.offeredLinks.size() > kMostOfferedLinks) dl.offeredLinks.erase(dl.offeredLinks.begin());
}

std::string takeOfferedLinks(Downloads& dl) {
    std::vector<Downloads::OfferedRow> rows;
    {
        util::MutexLock lk(dl.dlMu);
        rows.swap(dl.offeredLinks);
    }
    util::Json out = util::Json::array();
    for (const auto& r : rows)
        out.push_back({{"url", r.url}, {"name", r.name}, {"referrer", r.referrer}, {"start", r.start}});
    return util::dumpJson(out);
}

std::string answerBrowserMessage(Downloads& dl, const std::string& message) {
    std::optional<BrowserOffer> offer = parseBrowserOffer(message);
    if (!offer) return util::dumpJson(util::Json{{"accepted", false}, {"error", "No http or https link to download"}});
    acceptBrowserOffer(dl, *offer);
    return util::dumpJson(util::Json{{"accepted", true}, {"count", offer->links.size()}});
}
