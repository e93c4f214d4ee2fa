// The parts of platform/paths.h that are plain text work, the same on every system.
#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/path_mapping.h"
#include "platform/paths.h"

namespace platform {

std::string cleanPath(std::string_view path) {
    std::string p(path);
    std::replace(p.begin(), p.end(), '/', '\\');
    if (p.empty()) return "";
    std::string prefix;
    size_t i = 0;
    bool share = false;
    if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) {
        prefix = p.substr(0, 2);
        i = 2;
    } else if (size_t root = uncRootLength(p)) {
        prefix = p.substr(0, root);  // "\\server\share": ".." stops there
        i = root;
        share = true;
    } else if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
        prefix = "\\\\";
        i = 2;
    }
    bool rooted = i < p.size() && p[i] == '\\';
    if (prefix == "\\\\") rooted = false;
    std::vector<std::string> parts;
    std::string cur;
    auto flush = [&] {
        if (cur.empty() || cur == ".") {
        } else if (cur == "..") {
            if (!parts.empty() && parts.back() != "..") parts.pop_back();
            else if (!rooted && prefix.empty()) parts.push_back("..");
        } else {
            parts.push_back(cur);
        }
        cur.clear();
    };
    for (; i < p.size(); ++i) {
        if (p[i] == '\\') flush();
        else cur += p[i];
    }
    flush();
    std::string out = prefix;
    // A share's root is written without a final "\", as "\\server\share".
    if (share ? !parts.empty() : rooted) out += '\\';
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k) out += '\\';
        out += parts[k];
    }
    if (out.empty()) return ".";
    return out;
}

size_t uncRootLength(std::string_view path) {
    auto isSep = [](char c) { return c == '\\' || c == '/'; };
    if (path.size() < 2 || !isSep(path[0]) || !isSep(path[1])) return 0;
    size_t server = 2;
    while (server < path.size() && !isSep(path[server])) ++server;
    if (server == 2 || server == path.size()) return 0;
    size_t share = server + 1;
    while (share < path.size() && !isSep(path[share])) ++share;
    return share == server + 1 ? 0 : share;
}

std::string joinPath(std::string_view base, std::string_view name) {
    if (base.empty()) return cleanPath(name);
    if (name.empty()) return cleanPath(base);
    return cleanPath(std::string(base) + "\\" + std::string(name));
}

std::optional<NativePath> toNativePath(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) return std::nullopt;
    std::string native = toNative(path);
    if (native.empty()) return std::nullopt;
    return NativePath::fromSystem(std::move(native));
}

}  // namespace platform
