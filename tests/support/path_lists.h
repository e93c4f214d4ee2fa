#pragma once
// Windows forms of temporary paths, and the JSON path lists the page sends.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "util/json.h"

inline std::string win(const std::filesystem::path& p) { return platform::toWindows(p.string()); }

inline std::string jsonList(const std::vector<std::filesystem::path>& paths) {
    util::Json list = util::Json::array();
    for (const auto& p : paths) list.push_back(win(p));
    return util::dumpJson(list);
}
