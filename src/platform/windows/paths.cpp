// Windows paths are already native: the mapping only checks and normalises them. Native paths
// are UTF-8 "C:\a\b" texts; text_wide.h turns them into UTF-16 at the system call.
#include "platform/paths.h"
#include "platform/path_mapping.h"

#include <windows.h>

#include <algorithm>
#include <cctype>

#include "platform/windows/text_wide.h"

namespace platform {
namespace {

bool isSep(char c) { return c == '\\' || c == '/'; }

bool hasDrive(std::string_view p) {
    return p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]));
}

// A path that a system call may have handed out with the "\\?\" prefix, without it.
std::string_view withoutLongPrefix(std::string_view p) {
    if (p.starts_with("\\\\?\\")) return p.substr(4);
    return p;
}

// "UNC\" in any case: the long form's mark of a network path.
bool isUncPrefix(std::string_view p) {
    return p.size() >= 4 && std::toupper(static_cast<unsigned char>(p[0])) == 'U' &&
           std::toupper(static_cast<unsigned char>(p[1])) == 'N' && std::toupper(static_cast<unsigned char>(p[2])) == 'C' &&
           p[3] == '\\';
}

// The "\\server\share\..." form of a network path, with its long form "\\?\UNC\server\share\..."
// turned back; "" for every other path of this shape: a device or volume path ("\\.\PhysicalDrive0",
// "\\?\GLOBALROOT\...", "\\?\Volume{...}", "\\?\C:\..."), and a server without a share.
std::string networkPath(std::string_view path) {
    std::string p(path);
    std::replace(p.begin(), p.end(), '/', '\\');
    if (p.size() >= 4 && (p[2] == '?' || p[2] == '.') && p[3] == '\\') {
        if (p[2] != '?' || !isUncPrefix(std::string_view(p).substr(4))) return "";
        p = "\\\\" + p.substr(8);
    }
    return uncRootLength(p) ? p : "";
}

}  // namespace

std::vector<Drive> drives() {
    std::vector<Drive> out;
    DWORD mask = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        if (!(mask & (1u << i))) continue;
        char letter = static_cast<char>('A' + i);
        out.push_back({letter, NativePath::fromSystem(std::string(1, letter) + ":\\")});
    }
    // C: first, as everywhere else in the program; the others in letter order.
    std::stable_partition(out.begin(), out.end(), [](const Drive& d) { return d.letter == 'C'; });
    return out;
}

std::string toNative(std::string_view path) {
    if (path.empty()) return "";
    std::string given;
    if (path.size() >= 2 && isSep(path[0]) && isSep(path[1])) {
        given = networkPath(path);
        if (given.empty()) return "";
        path = given;
    }
    if (!win::isWellFormedUtf8(path)) return "";
    std::string clean = cleanPath(path);
    if (uncRootLength(clean)) return clean;
    if (hasDrive(clean)) {
        if (clean.size() > 2 && clean[2] != '\\') return "";  // "C:a" is relative to a folder of C:
        char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(clean[0])));
        if (!(GetLogicalDrives() & (1u << (letter - 'A')))) return "";
        clean[0] = letter;
        if (clean.size() == 2) clean += '\\';
        return clean;
    }
    if (clean[0] != '\\') return "";  // relative: it would name something below wherever this process runs
    return "C:" + clean;  // rooted without a drive: "\tmp" and "/tmp" are C:\tmp
}

std::string joinNative(std::string_view folder, std::string_view name) {
    std::string out(folder);
    if (out.empty() || !isSep(out.back())) out += '\\';
    return out.append(name);
}

std::string nativeParentOf(std::string_view p) {
    // A share's root is its own parent, as a drive's is.
    if (size_t share = uncRootLength(p)) {
        while (p.size() > share && isSep(p.back())) p.remove_suffix(1);
        if (p.size() == share) return std::string(p);
    }
    while (p.size() > 1 && isSep(p.back()) && !(p.size() == 3 && hasDrive(p))) p.remove_suffix(1);
    if (hasDrive(p) && p.size() <= 3) return std::string(p.substr(0, 2)) + "\\";  // a drive is its own parent
    auto cut = p.find_last_of("\\/");
    if (cut == std::string_view::npos) return hasDrive(p) ? std::string(p.substr(0, 2)) : ".";
    if (cut == 2 && hasDrive(p)) return std::string(p.substr(0, 2)) + "\\";
    if (cut == 0) return "\\";
    return std::string(p.substr(0, cut));
}

std::string nativeNameOf(std::string_view p) {
    while (p.size() > 1 && isSep(p.back())) p.remove_suffix(1);
    if (size_t share = uncRootLength(p); share && p.size() == share) return "";
    if (hasDrive(p) && p.size() <= 2) return "";
    auto cut = p.find_last_of("\\/");
    if (cut == std::string_view::npos) return std::string(hasDrive(p) ? p.substr(2) : p);
    return std::string(p.substr(cut + 1));
}

bool isAbsoluteNative(std::string_view p) {
    return (hasDrive(p) && p.size() >= 3 && isSep(p[2])) || (p.size() >= 2 && isSep(p[0]) && isSep(p[1]));
}

std::string toWindows(std::string_view nativePath) {
    std::string_view p = nativePath;
    std::string unc;
    if (p.starts_with("\\\\?\\UNC\\")) {
        unc = "\\\\" + std::string(p.substr(8));
        p = unc;
    } else {
        p = withoutLongPrefix(p);
    }
    if (uncRootLength(p)) return cleanPath(p);
    if (!hasDrive(p)) {
        std::string out(p);
        std::replace(out.begin(), out.end(), '/', '\\');
        return out;
    }
    std::string out = cleanPath(p);
    out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    if (out.size() == 2) out += '\\';
    return out;
}

}  // namespace platform
