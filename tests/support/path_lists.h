#pragma once
// Windows forms of temporary paths, as the lists services take and as the JSON text the page sends.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "util/json.h"

inline std::string win(const std::filesystem::path& p) { return platform::toWindows(p.string()); }

inline std::vector<std::string> winList(const std::vector<std::filesystem::path>& paths) {
    std::vector<std::string> list;
    for (const auto& p : paths) list.push_back(win(p));
    return list;
}

inline std::string jsonList(const std::vector<std::filesystem::path>& paths) {
    util::Json list = util::Json::array();
    for (const auto& p : paths) list.push_back(win(p));
    return util::dumpJson(list);
}
