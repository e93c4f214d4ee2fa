#include "platform/zip_common.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/item_status.h"
#include "platform/native_path.h"
#include "util/gcc_restrict.h"
#include "platform/paths.h"
#include "platform/zip_directory.h"
#include "util/name_charset.h"

namespace platform::zip {

ZipOutcome failed(std::string message) { return {false, std::move(message)}; }

ZipOutcome cancelledJob() {
    ZipOutcome out = failed("cancelled");
    out.cancelled = true;
    return out;
}

ZipOutcome failed(archive* a, const std::string& fallback) {
    const char* text = archive_error_string(a);
    return failed(text && *text ? text : fallback);
}

std::string oneLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

std::string megabytes(uint64_t bytes) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1048576.0);
    return text;
}

std::string noRoom(const std::string& archivePath, uint64_t spaceLeft) {
    return toWindows(archivePath) + ": the contents need more than the " + megabytes(spaceLeft) +
           " free on the destination volume";
}

namespace {

// Without its library libarchive would run the outside program (gzip -d, xz -d, ...).
void supportFilters(archive* r) {
    if (archive_zlib_version()) archive_read_support_filter_gzip(r);
    if (archive_bzlib_version()) archive_read_support_filter_bzip2(r);
    if (archive_liblzma_version()) {
        archive_read_support_filter_xz(r);
        archive_read_support_filter_lzma(r);
    }
    if (archive_libzstd_version()) archive_read_support_filter_zstd(r);
    if (archive_liblz4_version()) archive_read_support_filter_lz4(r);
    archive_read_support_filter_compress(r);
}

void supportArchiveFormats(archive* r) {
    archive_read_support_format_zip(r);
    // Not "all": mtree descriptions name files on this disk that the reader would open.
    archive_read_support_format_7zip(r);
    archive_read_support_format_tar(r);
    archive_read_support_format_cpio(r);
    archive_read_support_format_iso9660(r);
    archive_read_support_format_rar(r);
    archive_read_support_format_rar5(r);
    archive_read_support_format_cab(r);
    archive_read_support_format_lha(r);
}

}  // namespace

void supportFormats(archive* r, Formats which, const std::string& nameCharset) {
    if (which == Formats::Zip) {
        archive_read_support_format_zip(r);
    } else {
        supportArchiveFormats(r);
        archive_read_support_format_raw(r);
        supportFilters(r);
    }
    if (!nameCharset.empty()) archive_read_set_format_option(r, "zip", "hdrcharset", nameCharset.c_str());
}

namespace {

// The stored bytes of a name read as ISO 8859-1; "" for one that holds a code point past 255,
// which was stored as UTF-8 with the flag.
std::string storedBytes(const char* name) { return name ? util::latin1Bytes(name) : ""; }

}  // namespace

std::string charsetAfter(archive* r, const std::vector<ZipEntry>& listed) {
    if ((archive_format(r) & ARCHIVE_FORMAT_BASE_MASK) != ARCHIVE_FORMAT_ZIP) return "";
    std::vector<std::string> names;
    names.reserve(listed.size());
    for (const auto& e : listed) {
        std::string bytes = storedBytes(e.name.c_str());
        if (!bytes.empty()) names.push_back(std::move(bytes));
    }
    std::string charset = util::guessNameCharset(names);
    // All ASCII, or (bytes empty for a flagged name) nothing to judge but UTF-8 names.
    if (charset.empty()) {
        for (const auto& e : listed)
            for (unsigned char c : e.name)
                if (c >= 0x80) return "UTF-8";
    }
    return charset;
}

Result<std::vector<ZipEntry>> listJudgingNames(const std::function<ArchivePtr(const std::string& charset)>& open,
                                               const std::function<std::string(archive_entry*)>& nameOf,
                                               const std::string& wholeName) {
    auto list = [&](const std::string& charset, std::string& again) -> Result<std::vector<ZipEntry>> {
        ArchivePtr r = open(charset);
        if (!r) return std::errc::io_error;
        auto out = listEntries(r.get(), nameOf, wholeName);
        if (out) again = charsetAfter(r.get(), *out);
        return out;
    };
    std::string again, unused;
    auto out = list(kBytesCharset, again);
    if (out && !again.empty()) out = list(again, unused);
    return out;
}

std::string zipNameCharset(const std::function<int(archive*)>& open) {
    ArchivePtr r(archive_read_new(), archive_read_free);
    archive_read_support_format_zip(r.get());
    // ISO 8859-1 maps every byte to one code point, so the names' bytes come back unchanged.
    if (archive_read_set_format_option(r.get(), "zip", "hdrcharset", kBytesCharset) < ARCHIVE_WARN) return "";
    if (open(r.get()) != ARCHIVE_OK) return "";
    std::vector<std::string> names;
    for (;;) {
        archive_entry* e;
        const int rc = archive_read_next_header(r.get(), &e);
        if (rc == ARCHIVE_EOF || rc < ARCHIVE_WARN) break;
        std::string bytes = storedBytes(archive_entry_pathname_utf8(e));
        if (!bytes.empty()) names.push_back(std::move(bytes));
    }
    return util::guessNameCharset(names);
}

bool setUpWriter(archive* w, PackFormat format, PackLevel level) {
    // libarchive's own default is the normal level (but for 7z, below).
    auto levelOption = [level](const char* module, int fast, int best) {
        if (level == PackLevel::Normal) return std::string();
        return std::string(module) + ":compression-level=" + std::to_string(level == PackLevel::Fast ? fast : best);
    };
    std::string options;
    switch (format) {
    case PackFormat::Zip:
        if (archive_write_set_format_zip(w) != ARCHIVE_OK) return false;
        options = "zip:hdrcharset=UTF-8";
        OSKELI_GCC_RESTRICT_OFF  // `"," + std::string`: see gcc_restrict.h
        if (level != PackLevel::Normal) options += "," + levelOption("zip", 1, 9);
        OSKELI_GCC_RESTRICT_ON
        break;
    case PackFormat::SevenZip:
        if (!archive_liblzma_version() || archive_write_set_format_7zip(w) != ARCHIVE_OK) return false;
        // 7-Zip's own normal level is 5, libarchive's default 6 (twice the match length searched
        // for): the normal level here is 7-Zip's, about a tenth faster for the same size.
        options = level == PackLevel::Normal ? "7zip:compression-level=5" : levelOption("7zip", 1, 9);
        break;
    case PackFormat::TarGz:
        if (!archive_zlib_version() || archive_write_set_format_pax_restricted(w) != ARCHIVE_OK ||
            archive_write_add_filter_gzip(w) != ARCHIVE_OK)
            return false;
        options = levelOption("gzip", 1, 9);
        break;
    case PackFormat::TarZst:
        if (!archive_libzstd_version() || archive_write_set_format_pax_restricted(w) != ARCHIVE_OK ||
            archive_write_add_filter_zstd(w) != ARCHIVE_OK)
            return false;
        options = levelOption("zstd", 1, 19);
        break;
    }
    return options.empty() || archive_write_set_options(w, options.c_str()) >= ARCHIVE_WARN;
}

void givePassword(archive* r, const std::string& password) {
    if (!password.empty()) archive_read_add_passphrase(r, password.c_str());
}

bool encryptedEntries(archive* r) {
    for (bool first = true;; first = false) {
        archive_entry* e;
        if (archive_read_next_header(r, &e) != ARCHIVE_OK) return false;
        if ((archive_format(r) & ARCHIVE_FORMAT_BASE_MASK) != ARCHIVE_FORMAT_ZIP) return false;
        if (archive_entry_is_encrypted(e)) return true;
        if (first && !headersCheap(r)) return false;
    }
}

ZipOutcome lockedEntry(archive* r, const std::string& archivePath, bool passwordGiven) {
    if ((archive_format(r) & ARCHIVE_FORMAT_BASE_MASK) != ARCHIVE_FORMAT_ZIP)
        return failed(toWindows(archivePath) + ": the archive is encrypted, and only zip archives can be decrypted");
    return failed(toWindows(archivePath) + (passwordGiven ? ": wrong password" : ": the archive needs a password"));
}

bool decodedApart(archive* r) {
    if (archive_filter_code(r, 0) == ARCHIVE_FILTER_NONE) return false;
    const int base = archive_format(r) & ARCHIVE_FORMAT_BASE_MASK;
    return base == ARCHIVE_FORMAT_TAR || base == ARCHIVE_FORMAT_CPIO;
}

namespace {

// The decoded bytes of one compressed stream, made on a thread of its own in chunks of about
// 1 MiB, at most a few ahead of the reader.
struct Decoder {
    static constexpr size_t kChunk = 1 << 20;
    static constexpr size_t kAhead = 4;
    ArchivePtr raw{nullptr, archive_read_free};
    std::thread thread;
    std::mutex mu;
    std::condition_variable cv;
    std::deque<std::string> ready;
    std::string handed;  // the chunk the reader has, valid until it asks again
    bool done = false, stop = false;
    std::string error;
    std::atomic<uint64_t>* consumed = nullptr;

    bool push(std::string chunk) {
        std::unique_lock lk(mu);
        cv.wait(lk, [&] { return stop || ready.size() < kAhead; });
        if (stop) return false;
        ready.push_back(std::move(chunk));
        cv.notify_all();
        return true;
    }
    void run() {
        std::string chunk;
        const void* buf;
        size_t n;
        la_int64_t offset;
        std::string failure;
        for (;;) {
            int rc = archive_read_data_block(raw.get(), &buf, &n, &offset);
            if (rc == ARCHIVE_EOF) break;
            if (rc < ARCHIVE_WARN) {
                const char* text = archive_error_string(raw.get());
                failure = text && *text ? text : "read error";
                break;
            }
            chunk.append(static_cast<const char*>(buf), n);
            if (consumed) consumed->store(static_cast<uint64_t>(archive_filter_bytes(raw.get(), -1)));
            if (chunk.size() >= kChunk && !push(std::exchange(chunk, {}))) return;
        }
        if (!chunk.empty() && !push(std::move(chunk))) return;
        std::lock_guard lk(mu);
        error = std::move(failure);
        done = true;
        cv.notify_all();
    }
    static la_ssize_t read(archive* a, void* self, const void** buf) {
        auto* d = static_cast<Decoder*>(self);
        std::unique_lock lk(d->mu);
        d->cv.wait(lk, [&] { return !d->ready.empty() || d->done; });
        if (d->ready.empty()) {
            if (d->error.empty()) return 0;
            archive_set_error(a, EIO, "%s", d->error.c_str());
            return -1;
        }
        d->handed = std::move(d->ready.front());
        d->ready.pop_front();
        d->cv.notify_all();
        *buf = d->handed.data();
        return static_cast<la_ssize_t>(d->handed.size());
    }
    static int close(archive*, void* self) {
        auto* d = static_cast<Decoder*>(self);
        {
            std::lock_guard lk(d->mu);
            d->stop = true;
            d->cv.notify_all();
        }
        if (d->thread.joinable()) d->thread.join();
        delete d;
        return ARCHIVE_OK;
    }
};

}  // namespace

ArchivePtr openDecoded(Formats formats, const std::function<int(archive*)>& open, std::atomic<uint64_t>* consumed) {
    auto* d = new Decoder;
    d->consumed = consumed;
    d->raw.reset(archive_read_new());
    archive_read_support_format_raw(d->raw.get());
    supportFilters(d->raw.get());
    archive_entry* e;
    if (open(d->raw.get()) != ARCHIVE_OK || archive_read_next_header(d->raw.get(), &e) != ARCHIVE_OK) {
        delete d;
        return {nullptr, archive_read_free};
    }
    d->thread = std::thread([d] { d->run(); });
    ArchivePtr r(archive_read_new(), archive_read_free);
    if (formats == Formats::Zip) archive_read_support_format_zip(r.get());
    else supportArchiveFormats(r.get());
    // The reader owns the decoder from here on: its close callback stops and frees it.
    if (archive_read_open(r.get(), d, nullptr, &Decoder::read, &Decoder::close) != ARCHIVE_OK)
        return {nullptr, archive_read_free};
    return r;
}

    // Not "all": mtree descriptions name files on this disk that the reader would open.

bool notAnArchive(archive* r) { return archive_format(r) == ARCHIVE_FORMAT_RAW && archive_filter_count(r) <= 1; }

bool wholeFile(archive* r) { return archive_format(r) == ARCHIVE_FORMAT_RAW; }

std::string wholeFileName(const std::string& archivePath) {
    size_t sep = archivePath.find_last_of("\\/");
    std::string name = sep == std::string::npos ? archivePath : archivePath.substr(sep + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

std::string cleanName(std::string name) {
    while (name.starts_with("./")) name.erase(0, 2);
    if (name == ".") name.clear();
    return name;
}

bool headersCheap(archive* r) {
    if (archive_filter_code(r, 0) != ARCHIVE_FILTER_NONE) return false;
    switch (archive_format(r) & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_ZIP:
    case ARCHIVE_FORMAT_TAR:
    case ARCHIVE_FORMAT_CPIO:
    case ARCHIVE_FORMAT_ISO9660:
        return true;
    default:
        return false;
    }
}

bool leftOut(archive_entry* e) {
    switch (archive_entry_filetype(e)) {
    case AE_IFCHR:
    case AE_IFBLK:
    case AE_IFIFO:
    case AE_IFSOCK:
        return true;
    default:
        return false;
    }
}

Result<std::vector<ZipEntry>> listEntries(archive* r, const std::function<std::string(archive_entry*)>& nameOf,
                                          const std::string& wholeName) {
    std::vector<ZipEntry> out;
    for (;;) {
        archive_entry* e;
        int rc = archive_read_next_header(r, &e);
        if (rc == ARCHIVE_EOF) return out;
        if (rc < ARCHIVE_WARN || notAnArchive(r)) return std::errc::io_error;
        if (leftOut(e)) continue;
        const bool folder = archive_entry_filetype(e) == AE_IFDIR;
        int64_t size = !folder && archive_entry_size_is_set(e) ? archive_entry_size(e) : 0;
        const bool whole = wholeFile(r);
        std::string name = whole ? wholeName : cleanName(nameOf(e));
        if (name.empty()) continue;
        out.push_back({std::move(name), folder, size, static_cast<int64_t>(archive_entry_mtime(e)), whole});
    }
}

namespace {

// The elements of a relative name, "" and "." left out.
std::vector<std::string> elementsOf(const std::string& relative) {
    std::vector<std::string> out;
    size_t begin = 0;
    while (begin <= relative.size()) {
        size_t end = relative.find('/', begin);
        if (end == std::string::npos) end = relative.size();
        std::string part = relative.substr(begin, end - begin);
        begin = end + 1;
        if (!part.empty() && part != ".") out.push_back(std::move(part));
    }
    return out;
}

}  // namespace

bool Made::before(const std::string& root, const std::string& relative, bool folder) {
    const std::vector<std::string> parts = elementsOf(relative);
    std::string path = root;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i] == "..") return true;
        path = joinNative(path, parts[i]);
        const bool last = i + 1 == parts.size();
        if (!last && folders.count(path)) continue;
        auto st = itemStatus(NativePath::fromSystem(path), FollowLinks::No);
        if (!st) {
            if (st.error() != std::errc::no_such_file_or_directory) return true;
            created.push_back(path);
            // Everything on the way below is made by writing this entry.
            for (size_t j = i; j + 1 < parts.size(); ++j) {
                if (j > i) path = joinNative(path, parts[j]);
                folders.insert(path);
            }
            return true;
        }
        if (last) {
            if (st->type == ItemType::File) ++overwritten;
            if (folder) return st->type != ItemType::Link;
            return st->type != ItemType::Folder;
        }
        if (st->type == ItemType::Link) return false;
        if (st->type == ItemType::Folder) folders.insert(path);
    }
    return true;
}

bool Made::reachable(const std::string& root, const std::string& relative) {
    const std::vector<std::string> parts = elementsOf(relative);
    std::string path = root;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i] == "..") return true;  // refused when the entry is written
        path = joinNative(path, parts[i]);
        if (folders.count(path)) continue;
        auto st = itemStatus(NativePath::fromSystem(path), FollowLinks::No);
        if (!st) return true;  // nothing there to reach through: the link fails by itself
        if (st->type == ItemType::Link) return false;
        if (st->type == ItemType::Folder) folders.insert(path);
    }
    return true;
}

std::string Made::undo() const {
    if (created.empty() && overwritten == 0) return "";
    for (auto it = created.rbegin(); it != created.rend(); ++it) removeExtracted(*it);
    std::string text = " (what the extraction had written was removed";
    if (overwritten == 1) text += "; 1 existing file had already been overwritten";
    if (overwritten > 1) text += "; " + std::to_string(overwritten) + " existing files had already been overwritten";
    return text + ")";
}

ZipOutcome Copier::entry(archive_entry* e, const std::string& name) {
    // A folder has no data; RAR 5's reader fails when asked for it ("Can't decompress an entry
    // marked as a directory"), which failed every RAR 5 archive holding a folder entry.
    if (archive_entry_filetype(e) == AE_IFDIR) return {true, ""};
    const bool declared = archive_entry_size_is_set(e) != 0;
    const int64_t size = archive_entry_size(e);
    int64_t end = 0;
    const void* buf;
    size_t n;
    la_int64_t offset;
    for (;;) {
        int rc = archive_read_data_block(r, &buf, &n, &offset);
        if (rc == ARCHIVE_EOF) return {true, ""};
        if (rc < ARCHIVE_WARN) return failed(r, "read error");
        int64_t reach = offset + static_cast<int64_t>(n);
        if (declared && reach > size)
            return failed(toWindows(archivePath) + ": " + name + " holds more data than the archive declares");
        if (reach > end) {
            written += static_cast<uint64_t>(reach - end);
            end = reach;
        }
        if (written > spaceLeft) return failed(noRoom(archivePath, spaceLeft));
        if (archive_write_data_block(w, buf, n, offset) < ARCHIVE_WARN) return failed(w, "write error");
        if (tick && !tick(consumed ? consumed() : 0, name)) return cancelledJob();
    }
}

}  // namespace platform::zip

namespace platform {

std::vector<std::string> extractableEndings() {
    std::vector<std::string> out{".zip", ".tar", ".rar", ".iso", ".cpio", ".cab", ".lha", ".lzh"};
    auto add = [&out](std::initializer_list<const char*> endings) { out.insert(out.end(), endings.begin(), endings.end()); };
    if (archive_zlib_version()) add({".tar.gz", ".tgz", ".gz"});
    if (archive_bzlib_version()) add({".tar.bz2", ".tbz2", ".tbz", ".bz2"});
    if (archive_liblzma_version()) add({".7z", ".tar.xz", ".txz", ".xz", ".tar.lzma", ".lzma"});
    if (archive_libzstd_version()) add({".tar.zst", ".tzst", ".zst"});
    if (archive_liblz4_version()) add({".tar.lz4", ".lz4"});
    add({".tar.z", ".z"});
    return out;
}

ZipOutcome extractZip(const NativePath& archive, const NativePath& into, uint64_t spaceLeft) {
    return zip::extractWith(archive, into, spaceLeft, zip::Formats::Zip, "");
}

ZipOutcome extractArchive(const NativePath& archive, const NativePath& into, uint64_t spaceLeft) {
    return zip::extractWith(archive, into, spaceLeft, zip::Formats::Any, "");
}

ZipOutcome extractArchive(const NativePath& archive, const NativePath& into, uint64_t spaceLeft,
                          const std::string& password, const ArchiveTick& tick) {
    return zip::extractWith(archive, into, spaceLeft, zip::Formats::Any, password, {}, tick);
}

std::string pickedName(const std::string& name, const std::vector<std::string>& picks) {
    if (picks.empty()) return name;
    for (const auto& pick : picks) {
        if (pick.empty() || !name.starts_with(pick)) continue;
        if (name.size() > pick.size() && name[pick.size()] != '/') continue;
        const size_t cut = pick.rfind('/');
        return (cut == std::string::npos ? pick : pick.substr(cut + 1)) + name.substr(pick.size());
    }
    return "";
}

ZipOutcome extractArchivePart(const NativePath& archive, const NativePath& into, uint64_t spaceLeft,
                              const std::string& password, const std::vector<std::string>& picks,
                              const ArchiveTick& tick) {
    if (picks.empty()) return zip::failed("nothing picked");
    return zip::extractWith(archive, into, spaceLeft, zip::Formats::Any, password, picks, tick);
}

// A zip archive's central directory is read at once where it says everything; libarchive walks
// every entry's local header.
Result<std::vector<ZipEntry>> listZip(const NativePath& archive) {
    if (auto listed = readZipDirectory(archive)) return *std::move(listed);
    return zip::listWith(archive, zip::Formats::Zip);
}

Result<std::vector<ZipEntry>> listArchive(const NativePath& archive) {
    if (auto listed = readZipDirectory(archive)) return *std::move(listed);
    return zip::listWith(archive, zip::Formats::Any);
}

std::vector<PackFormat> packFormats() {
    std::vector<PackFormat> out{PackFormat::Zip};
    if (archive_liblzma_version()) out.push_back(PackFormat::SevenZip);
    if (archive_zlib_version()) out.push_back(PackFormat::TarGz);
    if (archive_libzstd_version()) out.push_back(PackFormat::TarZst);
    return out;
}

}  // namespace platform
