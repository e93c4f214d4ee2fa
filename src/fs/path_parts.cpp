#include "fs/path_parts.h"

#include "platform/paths.h"

namespace {

bool isSep(char c) { return c == '\\' || c == '/'; }

// "C:" of a drive path, "\\server\share" of a network path: the part no parent climbs above.
size_t volumeLength(std::string_view p) {
    if (size_t share = platform::uncRootLength(p)) return share;
    return p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0])) ? 2 : 0;
}

}  // namespace

std::string parentFolder(std::string_view path) {
    size_t vol = volumeLength(path);
    while (path.size() > vol + 1 && isSep(path.back())) path.remove_suffix(1);
    size_t cut = path.size();
    while (cut > vol && !isSep(path[cut - 1])) --cut;
    if (cut == vol) return vol ? platform::cleanPath(path.substr(0, vol)) : std::string(".");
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
