#include "host/browser_handoff.h"

#include "downloads/browser_offer.h"
#include "host/app.h"
#include "platform/browser_hosts.h"
#include "platform/handoff_channel.h"
#include "platform/item_status.h"
#include "platform/shell.h"
#include "util/json.h"
#include "settings/config.h"
#include "util/emit.h"

std::string browserHostManifest(const std::string& hostPath, bool firefox) {
    util::Json m{{"name", kBrowserHostName},
                 {"description", "Oskeli File Explorer: downloads from the browser"},
                 {"path", hostPath},
                 {"type", "stdio"}};
    if (firefox) m["allowed_extensions"] = util::Json::array({kExtensionFirefoxId});
    else
        m["allowed_origins"] = util::Json::array({kExtensionOrigin});
    return util::dumpJson(m, 2);
}

void registerBrowserHosts() {
    auto host = platform::programBeside("oskeli-browser-host");
    if (!host) return;
    auto st = platform::itemStatus(*host, platform::FollowLinks::Yes);
    if (!st || st->type != platform::ItemType::File) return;
    for (const auto& place : platform::browserHostPlaces(kBrowserHostName))
        platform::ignoreFailure(platform::registerBrowserHost(place, browserHostManifest(host->text(), place.firefox)),
                                "a browser whose folder cannot be written is left out");
}

void listenForBrowsers(App& app) {
    auto listener = platform::listenForHandoffs(platform::handoffChannelName(homeDir()), [&app](const std::string& m) {
        std::string answer = answerBrowserMessage(app.dl, m);
        util::emit(app.signals, util::Signal::DownloadsOffered);
        return answer;
    });
    if (listener) app.browserLink = *std::move(listener);
}
