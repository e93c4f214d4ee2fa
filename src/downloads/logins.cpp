#include "downloads/logins.h"

#include "downloads/jobs.h"
#include "platform/http_client.h"
#include "platform/secret_store.h"
#include "util/json.h"
#include "util/json_read.h"
#include "util/notices.h"

namespace {
std::string secretName(const std::string& host) { return "login/" + host; }
}  // namespace

std::optional<Login> keptLogin(const std::string& host) {
    if (host.empty()) return std::nullopt;
    auto text = platform::readSecret(secretName(host));
    if (!text) return std::nullopt;
    util::Json j = util::parseJson(*text);
    if (!j.is_object() || util::textMember(j, "user").empty()) return std::nullopt;
    return Login{util::textMember(j, "user"), util::textMember(j, "password")};
}

bool keepLogin(const std::string& host, const Login& login) {
    if (host.empty() || login.user.empty()) return false;
    return platform::storeSecret(secretName(host),
                                 util::dumpJson(util::Json{{"user", login.user}, {"password", login.password}}))
        .ok();
}

bool setDownloadLogin(Downloads& dl, const util::Emitter& e, const std::string& id, const Login& login, bool remember) {
    if (login.user.empty()) return false;
    std::string url;
    {
        util::MutexLock lk(dl.dlMu);
        auto it = dl.downloads.find(id);
        if (it == dl.downloads.end() || isRunning(it->second->Status) || it->second->runActive) return false;
        it->second->Sent.user = login.user;
        it->second->Sent.password = login.password;
        url = it->second->URL;
    }
    if (remember && !keepLogin(http::hostOf(url), login)) util::tell(e, util::Notice::NoSecretStoreForLogin);
    retryDownload(dl, e, id);
    return true;
}
