#include "fs/path_parts.h"

#include "platform/paths.h"

namespace {

bool isSep(char c) { return c == '\\' || c == '/'; }

size_t volumeLength(std::string_view p) {
    return p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0])) ? 2 : 0;
}

}  // namespace

std::string parentFolder(std::string_view path) {
    size_t vol = volumeLength(path);
    while (path.size() > vol + 1 && isSep(path.back())) path.remove_suffix(1);
    size_t cut = path.size();
    while (cut > vol && !isSep(path[cut - 1])) --cut;
    if (cut == vol) return vol ? std::string(path.substr(0, vol)) : std::string(".");
    return platform::cleanPath(path.substr(0, cut));
}

std::string lastElement(std::string_view path) {
    if (path.empty()) return ".";
    path.remove_prefix(volumeLength(path));
    while (!path.empty() && isSep(path.back())) path.remove_suffix(1);
    if (path.empty()) return "\\";
    size_t cut = path.size();
    while (cut > 0 && !isSep(path[cut - 1])) --cut;
    return std::string(path.substr(cut));
}
