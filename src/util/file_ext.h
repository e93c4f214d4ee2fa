#pragma once
// The extension of a path's last element, dot included, in ASCII lower case ("" when it has none).
// Both separators count, so Windows and native paths give the same answer.

#include <cctype>
#include <string>
#include <string_view>

namespace util {

inline std::string lowerExtension(std::string_view path) {
    auto slash = path.find_last_of("\\/");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string ext(name.substr(dot));
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace util
