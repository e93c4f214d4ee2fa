#include "platform/paths.h"
#include "platform/path_mapping.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <sstream>

#include "platform/file_handle.h"
#include "util/mutex.h"

namespace platform {
namespace {

bool isSep(char c) { return c == '\\' || c == '/'; }

// /proc/self/mountinfo escapes blanks and a few other bytes as \ooo.
std::string unescapeMount(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
            out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool isUserVolume(const std::string& mnt) {
    for (const char* prefix : {"/media/", "/run/media/", "/mnt/"})
        if (mnt.rfind(prefix, 0) == 0 && mnt.size() > std::string(prefix).size()) return true;
    return false;
}

// The drive table read from the mount table's text.
std::vector<Drive> drivesOf(const std::string& mountInfo) {
    std::vector<Drive> out{{'C', NativePath::fromSystem("/")}};
    std::istringstream in(mountInfo);
    std::string line;
    while (std::getline(in, line) && out.size() < 24) {
        std::istringstream ls(line);
        std::string id, parent, devno, root, mnt;
        if (!(ls >> id >> parent >> devno >> root >> mnt)) continue;
        mnt = unescapeMount(mnt);
        if (!isUserVolume(mnt) || mnt.find('\\') != std::string::npos) continue;
        bool dup = std::any_of(out.begin(), out.end(), [&](const Drive& d) { return d.nativeRoot.text() == mnt; });
        if (!dup) out.push_back({static_cast<char>('C' + out.size()), NativePath::fromSystem(mnt)});
    }
    return out;
}

void driveTableForgetInChild();

// Every path conversion asks for the drives, several times per item of a large selection: the
// table is read once and again only after the kernel reports a mount or unmount, as a priority
// event on an open descriptor of the mount table.
class DriveTable {
public:
    DriveTable() {
        // A child process has the parent's descriptor, which tells of the parent's mounts: it
        // reads its own table at its first conversion.
        ::pthread_atfork(nullptr, nullptr, [] { driveTableForgetInChild(); });
    }
    // The child of a fork is single-threaded; the mutex may have been held by a thread that does
    // not exist there, so the child touches the descriptor without it.
    void forgetInChild() NO_THREAD_SAFETY_ANALYSIS { fd_.reset(); }
    std::vector<Drive> get() {
        util::MutexLock lk(mu_);
        if (!fd_ || changed()) reread();
        return drives_;
    }
    uint64_t reads() {
        util::MutexLock lk(mu_);
        return reads_;
    }

private:
    bool changed() const REQUIRES(mu_) {
        pollfd p{fd_.fd(), POLLPRI, 0};
        return ::poll(&p, 1, 0) != 0;  // an error counts as a change too: read again
    }
    void reread() REQUIRES(mu_) {
        if (!fd_) fd_ = FileHandle(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
        std::string text;
        if (fd_ && ::lseek(fd_.fd(), 0, SEEK_SET) == 0) {
            char buf[16384];
            for (ssize_t n; (n = ::read(fd_.fd(), buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
        }
        drives_ = drivesOf(text);
        ++reads_;
        // Without a descriptor there is no change event to wait for: read again next time.
        if (text.empty()) fd_.reset();
    }
    util::Mutex mu_;
    FileHandle fd_ GUARDED_BY(mu_);
    std::vector<Drive> drives_ GUARDED_BY(mu_);
    uint64_t reads_ GUARDED_BY(mu_) = 0;
};

DriveTable& driveTable() {
    static DriveTable* table = new DriveTable;  // never destroyed: used until the process ends
    return *table;
}

void driveTableForgetInChild() { driveTable().forgetInChild(); }

}  // namespace

std::vector<Drive> drives() { return driveTable().get(); }

uint64_t mountTableReads() { return driveTable().reads(); }

std::string toNative(std::string_view path) {
    if (path.empty()) return "";
    if (path.size() >= 2 && isSep(path[0]) && isSep(path[1])) return "";  // UNC: no mapping
    std::string clean = cleanPath(path);
    if (clean.size() >= 2 && clean[1] == ':' && std::isalpha(static_cast<unsigned char>(clean[0]))) {
        std::string rest = clean.substr(2);  // "\a\b", "\", or "" (the drive itself)
        if (!rest.empty() && rest[0] != '\\') return "";  // "C:a" is relative to a folder of C:
        char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(clean[0])));
        for (const auto& d : drives()) {
            if (d.letter != letter) continue;
            std::string native = d.nativeRoot.text();
            std::replace(rest.begin(), rest.end(), '\\', '/');
            while (!rest.empty() && rest.front() == '/') rest.erase(rest.begin());
            if (rest.empty()) return native;
            if (native.back() != '/') native += '/';
            return native + rest;
        }
        return "";
    }
    if (clean[0] != '\\') return "";  // relative: it would name something below wherever this process runs
    std::replace(clean.begin(), clean.end(), '\\', '/');
    return clean;  // rooted: "/tmp" is C:\tmp
}

std::string joinNative(std::string_view folder, std::string_view name) {
    std::string out(folder);
    if (out.empty() || out.back() != '/') out += '/';
    return out.append(name);
}

std::string nativeParentOf(std::string_view nativePath) {
    while (nativePath.size() > 1 && nativePath.back() == '/') nativePath.remove_suffix(1);
    auto cut = nativePath.rfind('/');
    if (cut == std::string_view::npos) return ".";
    return cut == 0 ? "/" : std::string(nativePath.substr(0, cut));
}

std::string nativeNameOf(std::string_view nativePath) {
    while (nativePath.size() > 1 && nativePath.back() == '/') nativePath.remove_suffix(1);
    auto cut = nativePath.rfind('/');
    return std::string(cut == std::string_view::npos ? nativePath : nativePath.substr(cut + 1));
}

bool isAbsoluteNative(std::string_view nativePath) { return !nativePath.empty() && nativePath.front() == '/'; }

std::string toWindows(std::string_view nativePath) {
    std::string p(nativePath);
    if (p.empty() || p[0] != '/') {
        std::replace(p.begin(), p.end(), '/', '\\');
        return p;
    }
    const std::vector<Drive> all = drives();
    const Drive* best = nullptr;
    for (const auto& d : all) {
        const std::string& r = d.nativeRoot.text();
        bool match = r == "/" || p == r || (p.size() > r.size() && p.compare(0, r.size(), r) == 0 && p[r.size()] == '/');
        if (match && (!best || r.size() > best->nativeRoot.text().size())) best = &d;
    }
    static const std::vector<Drive> fallback{{'C', NativePath::fromSystem("/")}};
    if (!best) best = &fallback[0];
    const std::string& root = best->nativeRoot.text();
    std::string rest = root == "/" ? p : p.substr(root.size());
    std::string out = std::string(1, best->letter) + ":" + rest;
    std::replace(out.begin(), out.end(), '/', '\\');
    if (out.size() == 2) out += '\\';
    return cleanPath(out);
}

}  // namespace platform
