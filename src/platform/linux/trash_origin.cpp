#include "platform/linux/trash_origin.h"

#include <glib.h>

#include <algorithm>
#include <filesystem>

namespace platform {
namespace fs = std::filesystem;

namespace {

std::optional<std::string> decoded(std::string_view encoded) {
    const std::string text(encoded);
    if (text.find('\0') != std::string::npos) return std::nullopt;
    // No illegal characters named: a NUL ("%00") fails the decoding, as does a stray "%".
    gchar* raw = g_uri_unescape_string(text.c_str(), nullptr);
    if (!raw) return std::nullopt;
    std::string out(raw);
    g_free(raw);
    return out;
}

bool isBelow(const fs::path& inner, const fs::path& outer) {
    auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return o == outer.end() && i != inner.end();
}

}  // namespace

std::optional<std::string> trashOrigin(std::string_view encoded, const std::string& topdir, bool absoluteAllowed) {
    auto path = decoded(encoded);
    if (!path || path->empty() || topdir.empty()) return std::nullopt;
    const fs::path given(*path);
    for (const auto& element : given)
        if (element == "..") return std::nullopt;
    if (given.is_absolute() && !absoluteAllowed) return std::nullopt;
    const fs::path root = fs::path(topdir).lexically_normal();
    const fs::path full = (given.is_absolute() ? given : root / given).lexically_normal();
    fs::path name = full.filename();
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    if (!given.is_absolute() && !isBelow(full, root)) return std::nullopt;
    if (full == full.root_path()) return std::nullopt;
    return full.string();
}

bool staysInside(const std::string& target, const std::string& topdir) {
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(topdir, ec);
    if (ec) return false;
    // The folder the item goes into, with the links of every part that exists now resolved (the
    // rest as written); the item itself does not exist yet.
    const fs::path into = fs::weakly_canonical(fs::path(target).parent_path(), ec);
    if (ec) return false;
    return into == root || isBelow(into, root);
}

}  // namespace platform
