#include "platform/zip_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "platform/paths.h"

namespace platform {
namespace {

using ArchivePtr = std::unique_ptr<archive, int (*)(archive*)>;

// File names are UTF-8 throughout the program; libarchive converts names through the thread's
// character set, which is ASCII in the default C locale. Switches this thread to UTF-8 meanwhile.
struct Utf8Names {
    locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    locale_t before = utf8 ? ::uselocale(utf8) : locale_t(0);
    ~Utf8Names() {
        if (!utf8) return;
        ::uselocale(before);
        ::freelocale(utf8);
    }
};

// libarchive sets up and frees a deflate state (about 256 KiB) for every entry; with the default
// trim threshold each free hands the pages back and the next entry faults them in again, which
// made packing many small files five times slower than Info-ZIP. Keeping up to 32 MiB of freed
// memory per heap avoids that.
void keepFreedMemory() {
    static std::once_flag once;
    std::call_once(once, [] { ::mallopt(M_TRIM_THRESHOLD, 32 << 20); });
}

ZipOutcome failed(std::string message) { return {false, std::move(message)}; }

ZipOutcome failed(archive* a, const std::string& fallback) {
    const char* text = archive_error_string(a);
    return failed(text && *text ? text : fallback);
}

// The failure as the user sees paths: in Windows form.
std::string errnoText(const std::string& path, int err) { return toWindows(path) + ": " + std::generic_category().message(err); }

bool sameItem(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

struct ZipWriter {
    archive* a;
    struct stat self;  // the archive being written, never stored in itself

    ZipOutcome header(const std::string& name, const struct stat& st) {
        std::unique_ptr<archive_entry, void (*)(archive_entry*)> e(archive_entry_new(), archive_entry_free);
        archive_entry_copy_stat(e.get(), &st);
        archive_entry_set_pathname_utf8(e.get(), name.c_str());
        if (S_ISDIR(st.st_mode)) archive_entry_set_size(e.get(), 0);
        if (archive_write_header(a, e.get()) < ARCHIVE_WARN) return failed(a, name);
        return {true, ""};
    }

    ZipOutcome addFile(const std::string& path, const std::string& name) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return failed(errnoText(path, errno));
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return failed(errnoText(path, EINVAL));
        }
        if (sameItem(st, self)) {
            ::close(fd);
            return {true, ""};
        }
        ZipOutcome out = header(name, st);
        static thread_local char buf[1 << 16];
        off_t left = st.st_size;  // the size in the header is what gets written
        while (out.ok && left > 0) {
            ssize_t n = ::read(fd, buf, static_cast<size_t>(std::min<off_t>(left, sizeof buf)));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                out = failed(errnoText(path, n < 0 ? errno : EIO));
                break;
            }
            if (archive_write_data(a, buf, static_cast<size_t>(n)) < 0) out = failed(a, name);
            left -= n;
        }
        ::close(fd);
        return out;
    }

    ZipOutcome addFolder(const std::string& path, const std::string& name, const struct stat& st) {
        if (ZipOutcome out = header(name + "/", st); !out.ok) return out;
        DIR* d = ::opendir(path.c_str());
        if (!d) return failed(errnoText(path, errno));
        std::vector<std::string> names;
        errno = 0;
        while (dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
        int readErr = errno;
        ::closedir(d);
        if (readErr) return failed(errnoText(path, readErr));
        std::sort(names.begin(), names.end());
        for (const auto& child : names) {
            std::string childPath = path + "/" + child;
            struct stat cs;
            if (::lstat(childPath.c_str(), &cs) != 0) return failed(errnoText(childPath, errno));
            bool link = S_ISLNK(cs.st_mode);
            if (link && ::stat(childPath.c_str(), &cs) != 0) continue;  // dangling link
            ZipOutcome out{true, ""};
            if (S_ISREG(cs.st_mode)) out = addFile(childPath, name + "/" + child);
            else if (S_ISDIR(cs.st_mode) && !link) out = addFolder(childPath, name + "/" + child, cs);
            if (!out.ok) return out;
        }
        return {true, ""};
    }
};

std::string ownName(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Absolute names would ignore the destination. libarchive's own check for them cannot be used
// because every name is joined to the absolute destination before it is written.
bool absoluteName(const std::string& name) {
    return name.starts_with('/') || (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])));
}

// The entry's name as stored (UTF-8 when the archive says so), with "\" read as a separator.
std::string entryName(archive_entry* e, const char* (*utf8)(archive_entry*), const char* (*raw)(archive_entry*)) {
    const char* n = utf8(e);
    if (!n) n = raw(e);
    std::string name = n ? n : "";
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// Points the entry (and its hard-link target, if any) into `root`; false when a name is absolute.
bool placeUnder(archive_entry* e, const std::string& root, std::string& why) {
    std::string name = entryName(e, archive_entry_pathname_utf8, archive_entry_pathname);
    if (absoluteName(name)) {
        why = name + ": Path is absolute";
        return false;
    }
    archive_entry_copy_pathname(e, (root + "/" + name).c_str());
    if (archive_entry_hardlink(e)) {
        std::string target = entryName(e, archive_entry_hardlink_utf8, archive_entry_hardlink);
        if (absoluteName(target)) {
            why = target + ": Path is absolute";
            return false;
        }
        archive_entry_copy_hardlink(e, (root + "/" + target).c_str());
    }
    return true;
}

ZipOutcome copyData(archive* r, archive* w) {
    const void* buf;
    size_t size;
    la_int64_t offset;
    for (;;) {
        int rc = archive_read_data_block(r, &buf, &size, &offset);
        if (rc == ARCHIVE_EOF) return {true, ""};
        if (rc < ARCHIVE_WARN) return failed(r, "read error");
        if (archive_write_data_block(w, buf, size, offset) < ARCHIVE_WARN) return failed(w, "write error");
    }
}

}  // namespace

ZipOutcome writeZip(const std::vector<std::string>& sources, const std::string& archivePath) {
    Utf8Names names;
    keepFreedMemory();
    ArchivePtr a(archive_write_new(), archive_write_free);
    if (archive_write_set_format_zip(a.get()) != ARCHIVE_OK ||
        archive_write_set_options(a.get(), "zip:hdrcharset=UTF-8") < ARCHIVE_WARN)
        return failed(a.get(), "zip format unavailable");
    if (archive_write_open_filename(a.get(), archivePath.c_str()) != ARCHIVE_OK)
        return failed(a.get(), errnoText(archivePath, errno));
    ZipWriter zw{a.get(), {}};
    if (::stat(archivePath.c_str(), &zw.self) != 0) return failed(errnoText(archivePath, errno));
    for (const auto& source : sources) {
        struct stat st;
        if (::stat(source.c_str(), &st) != 0) return failed(errnoText(source, errno));
        std::string name = ownName(source);
        ZipOutcome out = S_ISDIR(st.st_mode) ? zw.addFolder(source, name, st) : zw.addFile(source, name);
        if (!out.ok) return out;
    }
    if (archive_write_close(a.get()) != ARCHIVE_OK) return failed(a.get(), errnoText(archivePath, EIO));
    return {true, ""};
}

ZipOutcome extractZip(const std::string& archivePath, const std::string& folder) {
    Utf8Names names;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return failed(toWindows(folder) + ": " + ec.message());
    // The links checks look at every folder on the way, so the root is given without any.
    std::unique_ptr<char, void (*)(void*)> real(::realpath(folder.c_str(), nullptr), std::free);
    if (!real) return failed(errnoText(folder, errno));
    const std::string root = real.get();

    ArchivePtr r(archive_read_new(), archive_read_free);
    archive_read_support_format_zip(r.get());
    if (archive_read_open_filename(r.get(), archivePath.c_str(), 1 << 16) != ARCHIVE_OK)
        return failed(r.get(), toWindows(archivePath) + ": cannot be opened");
    ArchivePtr w(archive_write_disk_new(), archive_write_free);
    archive_write_disk_set_options(w.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    for (;;) {
        archive_entry* e;
        int rc = archive_read_next_header(r.get(), &e);
        if (rc == ARCHIVE_EOF) break;
        if (rc < ARCHIVE_WARN) return failed(r.get(), toWindows(archivePath) + ": not a readable zip archive");
        std::string why;
        if (!placeUnder(e, root, why)) return failed(why);
        if (archive_write_header(w.get(), e) < ARCHIVE_WARN) return failed(w.get(), "cannot write entry");
        if (ZipOutcome out = copyData(r.get(), w.get()); !out.ok) return out;
        if (archive_write_finish_entry(w.get()) < ARCHIVE_WARN) return failed(w.get(), "cannot write entry");
    }
    if (archive_write_close(w.get()) != ARCHIVE_OK) return failed(w.get(), "cannot finish extraction");
    return {true, ""};
}

}  // namespace platform
