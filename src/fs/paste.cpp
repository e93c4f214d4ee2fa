#include "fs/paste.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include "fs/path_parts.h"
#include "platform/copy.h"
#include "platform/paths.h"
#include "util/json.h"

namespace {

bool sameItem(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Creates the target folder (and missing ones above it); an existing folder is merged into, but
// never one reached through a link, which could lead the copy anywhere, the source included.
int makeTargetFolder(const std::string& target) {
    std::error_code ec;
    std::filesystem::create_directories(target, ec);
    if (ec) return ec.value();
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

int copyDir(const std::string& source, const std::string& target) {
    if (int rc = makeTargetFolder(target)) return rc;
    DIR* d = ::opendir(source.c_str());
    if (!d) return errno;
    std::vector<std::pair<std::string, bool>> entries;  // name, folder by its own type
    errno = 0;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        bool isDir = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st;
            isDir = ::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        entries.emplace_back(std::move(name), isDir);
    }
    int readErr = errno;
    ::closedir(d);
    if (readErr) return readErr;
    std::sort(entries.begin(), entries.end());
    for (const auto& [name, isDir] : entries) {
        std::string from = source + "/" + name, to = target + "/" + name;
        int rc = isDir ? copyDir(from, to) : platform::copyFileContents(from, to);
        if (rc) return rc;
    }
    return 0;
}

// True when copying `source` to `target` in `destFolder` would write into the source: the target
// is the source itself (also through a link or a hard link), or the source is a folder that
// holds the destination folder.
bool writesIntoSource(const struct stat& src, const std::string& target, const std::string& destFolder) {
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && sameItem(st, src)) return true;
    if (!S_ISDIR(src.st_mode)) return false;
    char* real = ::realpath(destFolder.c_str(), nullptr);
    if (!real) return false;  // no destination: the copy fails on its own
    std::string p = real;
    std::free(real);
    for (;;) {
        if (::stat(p.c_str(), &st) == 0 && sameItem(st, src)) return true;
        if (p == "/") return false;
        auto cut = p.find_last_of('/');
        p = cut == 0 ? "/" : p.substr(0, cut);
    }
}

bool pasteOne(const std::string& source, bool move, const std::string& destination) {
    std::string from = nativePath(source);
    std::string dest = nativePath(destination);
    std::string to = nativePath(platform::joinPath(destination, lastElement(source)));
    struct stat src;
    if (from.empty() || dest.empty() || to.empty() || ::stat(from.c_str(), &src) != 0) return false;
    if (writesIntoSource(src, to, dest)) return false;
    if (!move) return copyPath(from, to) == 0;
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    if (copyPath(from, to) != 0) return false;
    std::error_code ec;
    std::filesystem::remove_all(from, ec);  // the item counts as moved even if this fails
    return true;
}

}  // namespace

int copyPath(const std::string& source, const std::string& target) {
    struct stat st;
    if (::stat(source.c_str(), &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? copyDir(source, target) : platform::copyFileContents(source, target);
}

int64_t pasteFiles(const std::string& sourcesJson, const std::string& operation,
                   const std::string& destination, const std::function<void()>& emptyClipboard) {
    util::Json list = util::parseJson(sourcesJson);
    if (!list.is_array() || !std::all_of(list.begin(), list.end(), [](const util::Json& j) { return j.is_string(); }))
        return 0;
    if (operation != "copy" && operation != "cut") return 0;
    const bool move = operation == "cut";
    int64_t count = 0;
    for (const auto& s : list)
        if (pasteOne(s.get<std::string>(), move, destination)) ++count;
    if (move && emptyClipboard) emptyClipboard();
    return count;
}
