#include "downloads/free_name.h"

#include <filesystem>
#include <system_error>

#include "downloads/native_text.h"
#include "downloads/part_file.h"
#include "platform/fs_path.h"
#include "platform/paths.h"
#include "util/unicode.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLastNumber = 9999;

// Where the extension starts: a compressed tar ending as a whole, else the last dot that is not
// the first character; the name's length when it has none.
size_t extensionStart(const std::string& name) {
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return name.size();
    static const char* const kTarEndings[] = {".tar.gz", ".tar.bz2", ".tar.xz", ".tar.zst", ".tar.z", ".tar.lz"};
    const std::string lower = util::toLowerSimple(name);
    for (const char* ending : kTarEndings) {
        std::string e(ending);
        if (lower.size() > e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0)
            return name.size() - e.size();
    }
    return dot;
}

}  // namespace

std::string numberedName(const std::string& name, int n) { return notedName(name, std::to_string(n)); }

std::string notedName(const std::string& name, const std::string& note) {
    size_t at = extensionStart(name);
    return name.substr(0, at) + " (" + note + ")" + name.substr(at);
}

bool isUnfinishedDownloadOf(const std::string& nativeTarget, const std::string& url) {
    auto part = loadPart(nativeTarget);
    if (!part || part->URL != url || part->Total <= 0) return false;
    std::error_code ec;
    // A link is never written through, so only a regular file of its own counts.
    const fs::path path = platform::fsPath(nativeTarget);
    if (!fs::is_regular_file(fs::symlink_status(path, ec))) return false;
    auto size = fs::file_size(path, ec);
    return !ec && size >= static_cast<uintmax_t>(part->Total);
}

std::string freeDownloadPath(const std::string& target, const std::string& url,
                             const std::function<bool(const std::string& path)>& taken) {
    const size_t sep = target.find_last_of('\\');
    const std::string folder = sep == std::string::npos ? "" : target.substr(0, sep + 1);
    const std::string name = sep == std::string::npos ? target : target.substr(sep + 1);
    for (int n = 0; n <= kLastNumber; ++n) {
        std::string candidate = n == 0 ? target : folder + numberedName(name, n);
        if (taken(candidate)) continue;
        std::string native = nativeText(candidate);
        if (native.empty()) return "";
        std::error_code ec;
        fs::file_status st = fs::symlink_status(platform::fsPath(native), ec);
        if (st.type() == fs::file_type::not_found) return candidate;
        if (!ec && isUnfinishedDownloadOf(native, url)) return candidate;
    }
    return "";
}
