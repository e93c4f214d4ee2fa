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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "platform/file_io.h"
#include "platform/origin_mark.h"
#include "platform/paths.h"
#include "platform/zip_common.h"

namespace platform {
namespace {

using zip::ArchivePtr;
using zip::Copier;
using zip::failed;
using zip::Formats;
using zip::Made;
using zip::noRoom;
using zip::oneLine;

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

// The failure as the user sees paths: in Windows form.
std::string errnoText(const std::string& path, int err) { return toWindows(path) + ": " + std::generic_category().message(err); }

// Opening failed with `err`; invalid_argument is an item that is not a regular file.
std::string openFailure(const std::string& path, std::error_code err) {
    return err == std::errc::invalid_argument ? toWindows(path) + ": not a regular file" : errnoText(path, err.value());
}

bool sameItem(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

struct ZipWriter {
    archive* a;
    struct stat self;  // the archive being written, never stored in itself
    ArchiveTick tick = {};
    uint64_t read = 0;  // bytes of the sources read so far, for the tick

    ZipOutcome header(const std::string& name, const struct stat& st) {
        std::unique_ptr<archive_entry, void (*)(archive_entry*)> e(archive_entry_new(), archive_entry_free);
        archive_entry_copy_stat(e.get(), &st);
        archive_entry_set_pathname_utf8(e.get(), name.c_str());
        if (S_ISDIR(st.st_mode)) archive_entry_set_size(e.get(), 0);
        if (archive_write_header(a, e.get()) < ARCHIVE_WARN) return failed(a, name);
        return {true, ""};
    }

    ZipOutcome addFile(const std::string& path, const std::string& name) {
        // Never waits on a pipe: an item swapped for one after it was looked at fails the job.
        auto opened = openRegularForRead(NativePath::fromSystem(path));
        if (!opened) return failed(openFailure(path, opened.error()));
        const int fd = opened->handle.fd();
        struct stat st;
        if (::fstat(fd, &st) != 0) return failed(errnoText(path, errno));
        if (sameItem(st, self)) return {true, ""};
        if (tick && !tick(read, name)) return zip::cancelledJob();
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
            read += static_cast<uint64_t>(n);
            if (out.ok && tick && !tick(read, name)) out = zip::cancelledJob();
        }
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

// The entry's name as the extraction writes it: "./" left out, a compressed single file named
// `whole`.
std::string nameIn(archive* r, archive_entry* e, const std::string& whole) {
    if (zip::wholeFile(r)) return whole;
    return zip::cleanName(entryName(e, archive_entry_pathname_utf8, archive_entry_pathname));
}

// What the failures call the archive.
std::string unreadable(const std::string& archivePath, Formats formats) {
    return toWindows(archivePath) + (formats == Formats::Zip ? ": not a readable zip archive" : ": not a readable archive");
}

// Points the entry (and its hard-link target, if any) into `root`; false when a name is absolute.
bool placeUnder(archive_entry* e, const std::string& root, const std::string& name, std::string& why) {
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

int openFd(archive* a, int fd) {
    return ::lseek(fd, 0, SEEK_SET) == 0 ? archive_read_open_fd(a, fd, 1 << 16) : ARCHIVE_FATAL;
}

// The character set of the zip archive's names without the UTF-8 flag ("" for other formats).
std::string namesIn(int fd) {
    return zip::zipNameCharset([fd](archive* a) { return openFd(a, fd); });
}

// A hard link among picked entries points at its target's picked name; false when the target
// is not picked (the link would have nothing to point at).
bool pickHardLink(archive_entry* e, const std::vector<std::string>& picks) {
    if (!archive_entry_hardlink(e)) return true;
    std::string target =
        pickedName(zip::cleanName(entryName(e, archive_entry_hardlink_utf8, archive_entry_hardlink)), picks);
    if (target.empty()) return false;
    archive_entry_copy_hardlink(e, target.c_str());
    return true;
}

ArchivePtr openReader(int fd, Formats formats, const std::string& password = "", const std::string& charset = "") {
    ArchivePtr r(archive_read_new(), archive_read_free);
    zip::supportFormats(r.get(), formats, charset);
    zip::givePassword(r.get(), password);
    if (::lseek(fd, 0, SEEK_SET) != 0 || archive_read_open_fd(r.get(), fd, 1 << 16) != ARCHIVE_OK) return {nullptr, archive_read_free};
    return r;
}

// The first pass: every name acceptable and the declared sizes, each in whole blocks, within the
// space left. Reads only the headers, and only where that is cheap: a compressed stream would be
// decoded twice, so its sizes are checked while writing.
ZipOutcome checkDeclared(int fd, const std::string& archivePath, uint64_t spaceLeft, Formats formats, bool& apart) {
    constexpr uint64_t kBlock = 4096;
    ArchivePtr r = openReader(fd, formats);
    if (!r) return failed(unreadable(archivePath, formats));
    uint64_t need = 0;
    for (bool first = true;; first = false) {
        archive_entry* e;
        int rc = archive_read_next_header(r.get(), &e);
        if (rc == ARCHIVE_EOF) break;
        if (rc < ARCHIVE_WARN || zip::notAnArchive(r.get()))
            return failed(r.get(), unreadable(archivePath, formats));
        if (first) apart = zip::decodedApart(r.get());
        if (first && !zip::headersCheap(r.get())) break;
        std::string name = entryName(e, archive_entry_pathname_utf8, archive_entry_pathname);
        if (absoluteName(name)) return failed(name + ": Path is absolute");
        uint64_t size = archive_entry_size_is_set(e) && archive_entry_size(e) > 0 ? archive_entry_size(e) : 0;
        need += (size + kBlock - 1) / kBlock * kBlock + kBlock;
        if (need > spaceLeft)
            return failed(noRoom(archivePath, spaceLeft));
    }
    return {true, ""};
}

// The topmost folders on the way to `folder` that do not exist yet.
std::string firstMissing(const std::string& folder) {
    std::filesystem::path missing;
    std::error_code ec;
    for (std::filesystem::path p = folder; !p.empty() && !std::filesystem::exists(std::filesystem::symlink_status(p, ec));
         p = p.parent_path()) {
        missing = p;
        if (p == p.parent_path()) break;
    }
    return missing.string();
}

}  // namespace

void zip::removeExtracted(const std::string& nativePath) {
    std::error_code ec;
    std::filesystem::remove_all(nativePath, ec);
}

ZipOutcome writeZip(const std::vector<NativePath>& sourcePaths, const NativePath& archive) {
    return writeArchive(sourcePaths, archive, PackFormat::Zip, PackLevel::Normal, {});
}

ZipOutcome writeArchive(const std::vector<NativePath>& sourcePaths, const NativePath& archive, PackFormat format,
                        PackLevel level, const ArchiveTick& tick) {
    const std::string& archivePath = archive.text();
    std::vector<std::string> sources;
    sources.reserve(sourcePaths.size());
    for (const auto& s : sourcePaths) sources.push_back(s.text());
    Utf8Names names;
    keepFreedMemory();
    ArchivePtr a(archive_write_new(), archive_write_free);
    if (!zip::setUpWriter(a.get(), format, level)) return failed(a.get(), "archive format unavailable");
    // Every source is a file or a folder before anything is written: a pipe, a device or a socket
    // (also behind a link) fails the job without leaving an archive.
    std::vector<struct stat> kinds(sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
        if (::stat(sources[i].c_str(), &kinds[i]) != 0) return failed(errnoText(sources[i], errno));
        if (!S_ISDIR(kinds[i].st_mode) && !S_ISREG(kinds[i].st_mode))
            return failed(toWindows(sources[i]) + ": not a file or folder");
    }
    if (archive_write_open_filename(a.get(), archivePath.c_str()) != ARCHIVE_OK)
        return failed(a.get(), errnoText(archivePath, errno));
    ZipWriter zw{a.get(), {}, tick};
    if (::stat(archivePath.c_str(), &zw.self) != 0) return failed(errnoText(archivePath, errno));
    ZipOutcome out{true, ""};
    for (size_t i = 0; i < sources.size() && out.ok; ++i) {
        std::string name = ownName(sources[i]);
        out = S_ISDIR(kinds[i].st_mode) ? zw.addFolder(sources[i], name, kinds[i]) : zw.addFile(sources[i], name);
    }
    if (out.ok && archive_write_close(a.get()) != ARCHIVE_OK) out = failed(a.get(), errnoText(archivePath, EIO));
    if (!out.ok) {
        a.reset();  // closes the file before it is removed
        struct stat now;
        if (::lstat(archivePath.c_str(), &now) == 0 && sameItem(now, zw.self)) ::unlink(archivePath.c_str());
    }
    return out;
}

ZipOutcome zip::extractWith(const NativePath& archive, const NativePath& into, uint64_t spaceLeft, Formats formats,
                            const std::string& password, const std::vector<std::string>& picks,
                            const ArchiveTick& tick) {
    const std::string& archivePath = archive.text();
    const std::string wholeName = zip::wholeFileName(archivePath);
    const std::string& folder = into.text();
    Utf8Names names;
    auto opened = openRegularForRead(archive);
    if (!opened) return failed(openFailure(archivePath, opened.error()));
    const int fd = opened->handle.fd();  // closed after every reader of it is gone
    bool apart = false;
    if (ZipOutcome out = checkDeclared(fd, archivePath, spaceLeft, formats, apart); !out.ok) return out;

    Made made;
    if (std::string missing = firstMissing(folder); !missing.empty()) made.created.push_back(missing);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return failed(toWindows(folder) + ": " + ec.message() + made.undo());
    // The links checks look at every folder on the way, so the root is given without any.
    std::unique_ptr<char, void (*)(void*)> real(::realpath(folder.c_str(), nullptr), std::free);
    if (!real) return failed(errnoText(folder, errno) + made.undo());
    const std::string root = real.get();

    // A compressed tar or cpio is decoded on a thread of its own.
    auto openBytes = [fd](struct archive* a) { return openFd(a, fd); };
    std::atomic<uint64_t> consumedRaw{0};  // declared before the reader, whose decoder writes it
    ArchivePtr r =
        apart ? zip::openDecoded(formats, openBytes, &consumedRaw) : openReader(fd, formats, password, namesIn(fd));
    if (!r) return failed(unreadable(archivePath, formats) + made.undo());
    // Files from a marked archive (one downloaded, say) carry its mark.
    const std::optional<OriginMark> mark = readOriginMark(archive);
    // Links on the way are refused here (`made`), once per folder: libarchive's own check opens
    // and looks at every folder from "/" down for each entry, which made extraction slower than
    // unzip. The root is a real path, so only the folders below it can be links.
    ArchivePtr w(archive_write_disk_new(), archive_write_free);
    archive_write_disk_set_options(w.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    Copier copier{r.get(), w.get(), archivePath, spaceLeft};
    copier.tick = tick;
    copier.consumed = [&] {
        return apart ? consumedRaw.load() : static_cast<uint64_t>(archive_filter_bytes(r.get(), -1));
    };
    int64_t skipped = 0;
    auto run = [&]() -> ZipOutcome {
        for (;;) {
            archive_entry* e;
            int rc = archive_read_next_header(r.get(), &e);
            if (rc == ARCHIVE_EOF) break;
            if (rc < ARCHIVE_WARN || zip::notAnArchive(r.get()))
                return failed(r.get(), unreadable(archivePath, formats));
            if (zip::leftOut(e)) {
                ++skipped;
                continue;
            }
            std::string name = pickedName(nameIn(r.get(), e, wholeName), picks);
            if (name.empty()) continue;  // the top folder itself ("."), or an entry not picked
            if (tick && !tick(copier.consumed(), name)) return zip::cancelledJob();
            if (!picks.empty() && !pickHardLink(e, picks)) {
                ++skipped;
                continue;
            }
            std::string why;
            if (!placeUnder(e, root, name, why)) return failed(why);
            if (!made.before(root, name, archive_entry_filetype(e) == AE_IFDIR))
                return failed(name + ": Cannot extract through symlink");
            if (archive_entry_hardlink(e)) {
                std::string target = entryName(e, archive_entry_hardlink_utf8, archive_entry_hardlink);
                const std::string prefix = root + "/";
                if (target.rfind(prefix, 0) == 0) target.erase(0, prefix.size());
                if (!made.reachable(root, target)) return failed(target + ": Cannot extract through symlink");
            }
            if (archive_write_header(w.get(), e) < ARCHIVE_WARN) return failed(w.get(), "cannot write entry");
            if (ZipOutcome out = copier.entry(e, name); !out.ok)
                return archive_entry_is_encrypted(e) ? zip::lockedEntry(r.get(), archivePath, !password.empty()) : out;
            if (archive_write_finish_entry(w.get()) < ARCHIVE_WARN) return failed(w.get(), "cannot write entry");
            if (mark && archive_entry_filetype(e) == AE_IFREG)
                ignoreFailure(putOriginMark(NativePath::fromSystem(root + "/" + name), *mark),
                              "a volume that holds no marks keeps the file unmarked, as extraction by the shell does");
        }
        if (archive_write_close(w.get()) != ARCHIVE_OK) return failed(w.get(), "cannot finish extraction");
        return {true, ""};
    };
    ZipOutcome out = run();
    if (!out.ok) {
        const bool cancelled = out.cancelled;
        w.reset();  // files still open are closed before they are removed
        out.message = oneLine(out.message) + made.undo();
        out.cancelled = cancelled;
    }
    out.skipped = skipped;
    out.whole = zip::wholeFile(r.get());
    return out;
}

Result<std::vector<ZipEntry>> zip::listWith(const NativePath& archive, Formats formats) {
    Utf8Names names;
    auto opened = openRegularForRead(archive);
    if (!opened) return opened.error();
    const int fd = opened->handle.fd();
    return zip::listJudgingNames(
        [&](const std::string& charset) { return openReader(fd, formats, "", charset); },
        [](archive_entry* e) { return entryName(e, archive_entry_pathname_utf8, archive_entry_pathname); },
        zip::wholeFileName(archive.text()));
}

bool needsPassword(const NativePath& archive) {
    auto opened = openRegularForRead(archive);
    if (!opened) return false;
    ArchivePtr r = openReader(opened->handle.fd(), Formats::Any);
    return r && zip::encryptedEntries(r.get());
}

}  // namespace platform
