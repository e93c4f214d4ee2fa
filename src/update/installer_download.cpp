#include "update/installer_download.h"


#include "platform/env.h"
#include "platform/tree.h"
#include "platform/http_client.h"
#include "platform/paths.h"
#include "platform/shell.h"
#include "util/unicode.h"
#include "util/notices.h"

namespace {

constexpr const char* kFallbackName = "OskeliFileExplorer-Setup.exe";

bool keptInName(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '(' ||
           c == ')' || c == '-' || c == '.' || c == '_';
}

}  // namespace

std::string installerFileName(const std::string& url) {
    std::string name = url;
    if (auto cut = name.find_last_of("/\\"); cut != std::string::npos) name = name.substr(cut + 1);
    if (auto cut = name.find_last_of("/\\:"); cut != std::string::npos) name = name.substr(cut + 1);
    if (auto cut = name.find_first_of("?#"); cut != std::string::npos) name.resize(cut);
    std::string kept;
    for (char c : name)
        if (keptInName(c)) kept += c;
    auto first = kept.find_first_not_of(' ');
    // Only dots left ("." or ".."): no file name either.
    if (first == std::string::npos || kept.find_first_not_of(". ") == std::string::npos) return kFallbackName;
    return kept.substr(first, kept.find_last_not_of(' ') - first + 1);
}

bool servesInstaller(const std::string& url) {
    http::Request req{url, "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Safari/537.36",
                      {"Range: bytes=0-1023"}, false, 20000};
    req.followRedirects = false;
    http::Hooks hooks;
    hooks.onHeaders = [](const http::Response&) { return false; };  // the body is closed unread
    http::Response resp;
    http::perform(req, hooks, resp);
    if (resp.status != 200 && resp.status != 206) return false;
    return util::toLowerSimple(resp.header("content-type")).find("text/html") == std::string::npos;
}

void downloadUpdate(const util::Emitter& e, const std::string& url, const std::string& pageUrl,
                    const StartDownload& start) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        util::tell(e, util::Notice::InvalidUpdateUrl);
        return;
    }
    std::string name = installerFileName(url);
    const platform::NativePath folder = platform::tempDir() / "OskeliUpdates";
    platform::ignoreFailure(platform::createFolders(folder), "a folder that cannot be made fails the download itself");
    if (!servesInstaller(url)) {
        util::tell(e, util::Notice::OpeningDownloadPage);
        platform::ignoreFailure(platform::openWebPage(pageUrl), "a browser that does not start shows nothing more");
        return;
    }
    start(url, name, platform::toWindows(folder));
    util::tell(e, util::Notice::UpdateDownloadStarted);
}
