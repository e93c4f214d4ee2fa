#include "host/wire_values.h"

#include <utility>

#include "util/json_read.h"

namespace {

struct FormatName {
    platform::PackFormat format;
    const char* name;
};
constexpr FormatName kFormatNames[] = {
    {platform::PackFormat::Zip, "zip"},
    {platform::PackFormat::SevenZip, "7z"},
    {platform::PackFormat::TarGz, "tar.gz"},
    {platform::PackFormat::TarZst, "tar.zst"},
};

std::optional<PasteDecision> decisionOf(std::string_view word) {
    if (word == "replace") return PasteDecision::Replace;
    if (word == "skip") return PasteDecision::Skip;
    if (word == "keep_both") return PasteDecision::KeepBoth;
    return std::nullopt;
}

// The answers of a JSON object by key. A member that is no answer spoils the whole object when
// `strict`, else it is passed over; none for a text that is no object.
std::optional<PasteDecisions> decisionsOf(std::string_view json, bool strict) {
    util::Json obj = util::parseJson(json);
    if (!obj.is_object()) return std::nullopt;
    PasteDecisions out;
    for (const auto& [key, value] : obj.items()) {
        auto d = value.is_string() ? decisionOf(value.get_ref<const std::string&>()) : std::nullopt;
        if (d) out[key] = *d;
        else if (strict)
            return std::nullopt;
    }
    return out;
}

}  // namespace

std::optional<PasteOperation> pasteOperationOf(std::string_view text) {
    if (text == "copy") return PasteOperation::Copy;
    if (text == "cut") return PasteOperation::Cut;
    return std::nullopt;
}

std::optional<PasteDecisions> pasteDecisionsOf(std::string_view json) { return decisionsOf(json, true); }

std::optional<PasteDecisions> restoreDecisionsOf(std::string_view json) { return decisionsOf(json, false); }

std::optional<platform::PackFormat> packFormatOf(std::string_view name) {
    for (const auto& f : kFormatNames)
        if (name == f.name) return f.format;
    return std::nullopt;
}

platform::PackLevel packLevelOf(std::string_view name) {
    if (name == "fast") return platform::PackLevel::Fast;
    if (name == "best") return platform::PackLevel::Best;
    return platform::PackLevel::Normal;
}

std::optional<std::string> columnWidthsOf(std::string_view json) {
    if (json.size() > 1000 || !util::parseJson(json).is_object()) return std::nullopt;
    return std::string(json);
}

std::optional<std::string> sessionOf(std::string_view json) {
    if (json.size() > kMaxSessionText || !util::parseJson(json).is_object()) return std::nullopt;
    return std::string(json);
}

std::string packFormatsJson() {
    util::Json out = util::Json::array();
    for (auto written : platform::packFormats())
        for (const auto& f : kFormatNames)
            if (f.format == written) out.push_back(f.name);
    return util::dumpJson(out);
}
