#include "update/release_info.h"

#include <initializer_list>
#include <utility>

#include "util/json_read.h"
#include "util/unicode.h"

namespace {

using util::Json;
using Fields = std::initializer_list<std::pair<std::string_view, std::string*>>;

// Decodes the text fields of a JSON object: a key matches a field exactly, else without regard to
// case; keys without a field are ignored; null leaves a field as it is. False when `j` is not an
// object or a field's value is not a text.
bool decodeTexts(const Json& j, Fields fields) {
    if (!j.is_object()) return false;
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::string* target = nullptr;
        for (const auto& [name, field] : fields)
            if (name == it.key()) target = field;
        if (!target)
            for (const auto& [name, field] : fields)
                if (!target && util::equalFoldSimple(name, it.key())) target = field;
        if (!target || it.value().is_null()) continue;
        if (!it.value().is_string()) return false;
        *target = it.value().get<std::string>();
    }
    return true;
}

// The value of an object's key, matched as in decodeTexts; null when absent.
const Json& member(const Json& j, std::string_view key) {
    static const Json none;
    const Json* found = nullptr;
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() == key) found = &it.value();
    if (!found)
        for (auto it = j.begin(); it != j.end(); ++it)
            if (util::equalFoldSimple(key, it.key())) found = &it.value();
    return found ? *found : none;
}

bool decodeAppPage(const Json& j, AppPage& p) {
    return decodeTexts(j, {{"@type", &p.Type},
                           {"name", &p.Name},
                           {"softwareVersion", &p.SoftwareVersion},
                           {"downloadUrl", &p.DownloadURL},
                           {"releaseNotes", &p.ReleaseNotes},
                           {"url", &p.URL}});
}

// The first application record of a list with a version; the whole list must decode.
std::optional<AppPage> firstWithVersion(const Json& list) {
    if (!list.is_array()) return std::nullopt;
    std::vector<AppPage> pages(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        if (!list[i].is_null() && !decodeAppPage(list[i], pages[i])) return std::nullopt;
    for (auto& p : pages)
        if (!p.SoftwareVersion.empty()) return p;
    return std::nullopt;
}

std::optional<AppPage> appPageIn(std::string_view block) {
    Json j = util::parseJson(block);
    if (j.is_discarded()) return std::nullopt;
    AppPage p;
    if (decodeAppPage(j, p) && !p.SoftwareVersion.empty()) return p;
    if (j.is_object()) {
        const Json& graph = member(j, "@graph");
        if (graph.is_array()) return firstWithVersion(graph);
        return std::nullopt;
    }
    return firstWithVersion(j);
}

bool hasExeExtension(const std::string& name) {
    std::string_view base = name;
    if (auto slash = base.find_last_of("/\\"); slash != std::string_view::npos) base.remove_prefix(slash + 1);
    auto dot = base.rfind('.');
    return dot != std::string_view::npos && util::equalFoldSimple(base.substr(dot), ".exe");
}

std::string withoutOneV(std::string s) { return !s.empty() && s.front() == 'v' ? s.substr(1) : s; }

std::optional<ReleaseInfo> fromGitHubRelease(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    std::string tag, page;
    if (!decodeTexts(j, {{"tag_name", &tag}, {"html_url", &page}}) || tag.empty()) return std::nullopt;
    std::vector<ReleaseAsset> assets;
    const Json& list = member(j, "assets");
    if (!list.is_null() && !list.is_array()) return std::nullopt;
    for (const auto& a : list.is_array() ? list : Json::array()) {
        ReleaseAsset asset;
        if (!a.is_null() && !decodeTexts(a, {{"name", &asset.Name}, {"browser_download_url", &asset.URL}}))
            return std::nullopt;
        assets.push_back(std::move(asset));
    }
    return ReleaseInfo{withoutOneV(tag), chooseInstaller(assets), page};
}

std::optional<ReleaseInfo> fromManifest(const Json& j) {
    ReleaseInfo r;
    if (!decodeTexts(j, {{"version", &r.latest}, {"url", &r.url}, {"notes", &r.notes}}) || r.latest.empty())
        return std::nullopt;
    return r;
}

// ASCII-case-insensitive search for a lower-case needle.
size_t findNoCase(std::string_view hay, std::string_view needle, size_t from) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (size_t i = from; i + needle.size() <= hay.size(); ++i) {
        size_t k = 0;
        while (k < needle.size() && lower(hay[i + k]) == needle[k]) ++k;
        if (k == needle.size()) return i;
    }
    return std::string_view::npos;
}

// Whether an opening tag's text holds type = "application/ld+json" (either quote, any case, HTML
// blanks around the equals sign).
bool declaresLdJson(std::string_view tag) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
    for (size_t at = findNoCase(tag, "type", 0); at != std::string_view::npos; at = findNoCase(tag, "type", at + 1)) {
        size_t i = at + 4;
        while (i < tag.size() && blank(tag[i])) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && blank(tag[i])) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
        constexpr std::string_view kType = "application/ld+json";
        ++i;
        if (findNoCase(tag.substr(i, kType.size()), kType, 0) != 0) continue;
        i += kType.size();
        if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) return true;
    }
    return false;
}

}  // namespace

std::optional<AppPage> parseAppPage(std::string_view body) {
    // Works on bytes, not UTF-8: a page with a stray invalid byte must still match around it.
    size_t pos = 0;
    while ((pos = findNoCase(body, "<script", pos)) != std::string_view::npos) {
        size_t tagEnd = body.find('>', pos);
        if (tagEnd == std::string_view::npos) break;
        if (!declaresLdJson(body.substr(pos, tagEnd - pos))) {
            ++pos;
            continue;
        }
        size_t close = findNoCase(body, "</script>", tagEnd + 1);
        if (close == std::string_view::npos) break;
        std::string_view candidate = util::trimWhiteSpace(body.substr(tagEnd + 1, close - tagEnd - 1));
        pos = close + 9;
        if (candidate.empty()) continue;
        if (auto p = appPageIn(candidate)) return p;
    }
    return std::nullopt;
}

std::string chooseInstaller(const std::vector<ReleaseAsset>& assets) {
    std::string chosen;
    for (const auto& a : assets) {
        if (!hasExeExtension(a.Name)) continue;
        chosen = a.URL;
        if (util::toLowerSimple(a.Name).find("setup") != std::string::npos) break;
    }
    return chosen;
}

std::optional<ReleaseInfo> readReleaseInfo(std::string_view body) {
    if (auto p = parseAppPage(body)) {
        return ReleaseInfo{withoutOneV(std::string(util::trimWhiteSpace(p->SoftwareVersion))),
                           std::string(util::trimWhiteSpace(p->DownloadURL)),
                           std::string(util::trimWhiteSpace(p->ReleaseNotes))};
    }
    Json j = util::parseJson(body);
    if (j.is_discarded()) return std::nullopt;
    if (auto r = fromGitHubRelease(j)) return r;
    return fromManifest(j);
}
