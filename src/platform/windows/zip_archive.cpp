// Zip archives through libarchive with wide-character names: its narrow setters read UTF-8 in
// the ANSI code page here (and crashed on non-ASCII names under some code pages), the wide ones
// and the wide openers do not.
#include "platform/zip_archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/file_io.h"
#include "platform/origin_mark.h"
#include "platform/folder_scan.h"
#include "platform/item_status.h"
#include "platform/process.h"
#include "platform/paths.h"
#include "platform/tree.h"
#include "platform/zip_common.h"
#include "platform/windows/text_wide.h"

namespace platform {
namespace {

using zip::ArchivePtr;
using zip::Copier;
using zip::failed;
using zip::Formats;
using zip::Made;
using zip::noRoom;
using zip::oneLine;
using EntryPtr = std::unique_ptr<archive_entry, void (*)(archive_entry*)>;
namespace fs = std::filesystem;

std::string errorText(const std::string& path, std::error_code e) { return toWindows(path) + ": " + e.message(); }

// Opening failed with `err`; invalid_argument is an item that is not a regular file.
std::string openFailure(const std::string& path, std::error_code err) {
    return err == std::errc::invalid_argument ? toWindows(path) + ": not a regular file" : errorText(path, err);
}

fs::path widePath(const std::string& native) { return fs::path(win::systemPath(native)); }

struct ZipWriter {
    archive* a;
    FileId self;  // the archive being written, never stored in itself
    ArchiveTick tick = {};
    uint64_t read = 0;  // bytes of the sources read so far, for the tick

    ZipOutcome header(const std::string& name, bool folder, int64_t size, int64_t mtime) {
        EntryPtr e(archive_entry_new(), archive_entry_free);
        archive_entry_copy_pathname_w(e.get(), win::widen(name).c_str());
        archive_entry_set_filetype(e.get(), folder ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(e.get(), folder ? 0755 : 0644);
        archive_entry_set_size(e.get(), folder ? 0 : size);
        archive_entry_set_mtime(e.get(), mtime, 0);
        if (archive_write_header(a, e.get()) < ARCHIVE_WARN) return failed(a, name);
        return {true, ""};
    }

    ZipOutcome addFile(const std::string& path, const std::string& name) {
        auto opened = openRegularForRead(NativePath::fromSystem(path));
        if (!opened) return failed(openFailure(path, opened.error()));
        const FileHandle& f = opened->handle;
        int64_t size = opened->size;
        auto st = itemStatus(NativePath::fromSystem(path), FollowLinks::Yes);
        if (!st) return failed(errorText(path, st.error()));
        if (st->id == self) return {true, ""};
        if (tick && !tick(read, name)) return zip::cancelledJob();
        ZipOutcome out = header(name, false, size, st->mtime);
        static thread_local char buf[1 << 16];
        int64_t at = 0;  // the size in the header is what gets written
        while (out.ok && at < size) {
            auto n = readAt(f, buf, static_cast<size_t>(std::min<int64_t>(size - at, sizeof buf)), at);
            if (!n || *n == 0) {
                out = failed(errorText(path, n ? std::make_error_code(std::errc::io_error) : n.error()));
                break;
            }
            if (archive_write_data(a, buf, static_cast<size_t>(*n)) < 0) out = failed(a, name);
            at += *n;
            read += static_cast<uint64_t>(*n);
            if (out.ok && tick && !tick(read, name)) out = zip::cancelledJob();
        }
        return out;
    }

    ZipOutcome addFolder(const std::string& path, const std::string& name, int64_t mtime) {
        if (ZipOutcome out = header(name + "/", true, 0, mtime); !out.ok) return out;
        auto entries = folderEntries(NativePath::fromSystem(path));
        if (!entries) return failed(errorText(path, entries.error()));
        std::sort(entries->begin(), entries->end(), [](const FolderEntry& x, const FolderEntry& y) { return x.name < y.name; });
        for (const auto& child : *entries) {
            NativePath childPath = NativePath::fromSystem(path) / child.name;
            ItemType type = child.type;
            int64_t childTime = 0;
            // A link is stored as the file it points to; a link to a folder, or to nothing, is left out.
            auto st = itemStatus(childPath, FollowLinks::Yes);
            if (!st) {
                if (type == ItemType::Link) continue;
                return failed(errorText(childPath.text(), st.error()));
            }
            childTime = st->mtime;
            if (type == ItemType::Link) type = st->type == ItemType::File ? ItemType::File : ItemType::Other;
            ZipOutcome out{true, ""};
            if (type == ItemType::File) out = addFile(childPath.text(), name + "/" + child.name);
            else if (type == ItemType::Folder) out = addFolder(childPath.text(), name + "/" + child.name, childTime);
            if (!out.ok) return out;
        }
        return {true, ""};
    }
};

// Absolute names would ignore the destination.
bool absoluteName(const std::string& name) {
    return name.starts_with('/') || (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])));
}

// The entry's name as stored, in UTF-8, with "\" read as a separator.
std::string entryName(const wchar_t* wide) {
    std::string name = wide ? win::narrow(wide) : "";
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// The native path of an entry's name under `root`.
std::string under(const std::string& root, std::string name) {
    std::replace(name.begin(), name.end(), '/', '\\');
    return joinNative(root, name);
}

// The entry's name as the extraction writes it: "./" left out, a compressed single file named
// `whole`.
std::string nameIn(archive* r, archive_entry* e, const std::string& whole) {
    if (zip::wholeFile(r)) return whole;
    return zip::cleanName(entryName(archive_entry_pathname_w(e)));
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
    archive_entry_copy_pathname_w(e, win::widen(under(root, name)).c_str());
    if (archive_entry_hardlink_w(e)) {
        std::string target = entryName(archive_entry_hardlink_w(e));
        if (absoluteName(target)) {
            why = target + ": Path is absolute";
            return false;
        }
        archive_entry_copy_hardlink_w(e, win::widen(under(root, target)).c_str());
    }
    return true;
}

// A hard link among picked entries points at its target's picked name; false when the target
// is not picked (the link would have nothing to point at).
bool pickHardLink(archive_entry* e, const std::vector<std::string>& picks) {
    if (!archive_entry_hardlink_w(e)) return true;
    std::string target = pickedName(zip::cleanName(entryName(archive_entry_hardlink_w(e))), picks);
    if (target.empty()) return false;
    archive_entry_copy_hardlink_w(e, win::widen(target).c_str());
    return true;
}

// The character set of the zip archive's names without the UTF-8 flag ("" for other formats).
std::string namesIn(const std::string& archivePath) {
    return zip::zipNameCharset([&archivePath](archive* a) {
        return archive_read_open_filename_w(a, win::systemPath(archivePath).c_str(), 1 << 16);
    });
}

ArchivePtr openReader(const std::string& archivePath, Formats formats, const std::string& password = "",
                      const std::string& charset = "") {
    ArchivePtr r(archive_read_new(), archive_read_free);
    zip::supportFormats(r.get(), formats, charset);
    zip::givePassword(r.get(), password);
    if (archive_read_open_filename_w(r.get(), win::systemPath(archivePath).c_str(), 1 << 16) != ARCHIVE_OK)
        return {nullptr, archive_read_free};
    return r;
}

// The first pass: every name acceptable and the declared sizes, each in whole blocks, within the
// space left. Reads only the headers, and only where that is cheap: a compressed stream would be
// decoded twice, so its sizes are checked while writing.
ZipOutcome checkDeclared(const std::string& archivePath, uint64_t spaceLeft, Formats formats, bool& apart) {
    constexpr uint64_t kBlock = 4096;
    ArchivePtr r = openReader(archivePath, formats);
    if (!r) return failed(unreadable(archivePath, formats));
    uint64_t need = 0;
    for (bool first = true;; first = false) {
        archive_entry* e;
        int rc = archive_read_next_header(r.get(), &e);
        if (rc == ARCHIVE_EOF) break;
        if (rc < ARCHIVE_WARN || zip::notAnArchive(r.get())) return failed(r.get(), unreadable(archivePath, formats));
        if (first) apart = zip::decodedApart(r.get());
        if (first && !zip::headersCheap(r.get())) break;
        std::string name = entryName(archive_entry_pathname_w(e));
        if (absoluteName(name)) return failed(name + ": Path is absolute");
        uint64_t size = archive_entry_size_is_set(e) && archive_entry_size(e) > 0 ? archive_entry_size(e) : 0;
        need += (size + kBlock - 1) / kBlock * kBlock + kBlock;
        if (need > spaceLeft) return failed(noRoom(archivePath, spaceLeft));
    }
    return {true, ""};
}

// The topmost folder on the way to `folder` that does not exist yet; "" when it exists.
std::string firstMissing(const std::string& folder) {
    std::string missing;
    for (std::string p = folder; !itemExists(NativePath::fromSystem(p), FollowLinks::No); p = nativeParentOf(p)) {
        missing = p;
        if (nativeParentOf(p) == p) break;
    }
    return missing;
}

}  // namespace

void zip::removeExtracted(const std::string& nativePath) {
    ignoreFailure(removeTree(NativePath::fromSystem(nativePath)), "what stays is found and removed at the next start");
}

ZipOutcome writeZip(const std::vector<NativePath>& sourcePaths, const NativePath& archiveFile) {
    return writeArchive(sourcePaths, archiveFile, PackFormat::Zip, PackLevel::Normal);
}

ZipOutcome writeArchive(const std::vector<NativePath>& sourcePaths, const NativePath& archiveFile, PackFormat format,
                        PackLevel level, const ArchiveTick& tick) {
    std::vector<std::string> sources;
    for (const auto& p : sourcePaths) sources.push_back(p.text());
    const std::string& archivePath = archiveFile.text();
    ArchivePtr a(archive_write_new(), archive_write_free);
    if (!zip::setUpWriter(a.get(), format, level)) return failed(a.get(), "archive format unavailable");
    // Every source is a file or a folder before anything is written.
    std::vector<ItemStatus> kinds(sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
        auto st = itemStatus(NativePath::fromSystem(sources[i]), FollowLinks::Yes);
        if (!st) return failed(errorText(sources[i], st.error()));
        if (st->type != ItemType::Folder && st->type != ItemType::File)
            return failed(toWindows(sources[i]) + ": not a file or folder");
        kinds[i] = *st;
    }
    if (archive_write_open_filename_w(a.get(), win::systemPath(archivePath).c_str()) != ARCHIVE_OK)
        return failed(a.get(), toWindows(archivePath) + ": cannot be created");
    auto self = itemStatus(NativePath::fromSystem(archivePath), FollowLinks::Yes);
    if (!self) return failed(errorText(archivePath, self.error()));
    ZipWriter zw{a.get(), self->id, tick};
    ZipOutcome out{true, ""};
    for (size_t i = 0; i < sources.size() && out.ok; ++i) {
        std::string name = nativeNameOf(sources[i]);
        out = kinds[i].type == ItemType::Folder ? zw.addFolder(sources[i], name, kinds[i].mtime)
                                                : zw.addFile(sources[i], name);
    }
    if (out.ok && archive_write_close(a.get()) != ARCHIVE_OK) out = failed(a.get(), toWindows(archivePath) + ": write error");
    if (!out.ok) {
        a.reset();  // closes the file before it is removed
        auto now = itemStatus(NativePath::fromSystem(archivePath), FollowLinks::No);
        if (now && now->id == zw.self) removeFile(archiveFile);
    }
    return out;
}

ZipOutcome zip::extractWith(const NativePath& archiveFile, const NativePath& destination, uint64_t spaceLeft,
                            Formats formats, const std::string& password, const std::vector<std::string>& picks,
                            const ArchiveTick& tick) {
    const std::string &archivePath = archiveFile.text(), &folder = destination.text();
    const std::string wholeName = zip::wholeFileName(archivePath);
    auto opened = openRegularForRead(archiveFile);
    if (!opened) return failed(openFailure(archivePath, opened.error()));
    opened->handle.reset();  // opened only to refuse what is no regular file
    bool apart = false;
    if (ZipOutcome out = checkDeclared(archivePath, spaceLeft, formats, apart); !out.ok) return out;

    Made made;
    if (std::string missing = firstMissing(folder); !missing.empty()) made.created.push_back(missing);
    std::error_code ec;
    fs::create_directories(widePath(folder), ec);
    if (ec) return failed(toWindows(folder) + ": " + ec.message() + made.undo());
    // The links checks look at every folder on the way, so the root is given without any.
    auto real = realPath(NativePath::fromSystem(folder));
    if (!real) return failed(errorText(folder, real.error()) + made.undo());
    const std::string root = real->text();

    // A compressed tar or cpio is decoded on a thread of its own.
    auto openBytes = [&archivePath](struct archive* a) {
        return archive_read_open_filename_w(a, win::systemPath(archivePath).c_str(), 1 << 16);
    };
    std::atomic<uint64_t> consumedRaw{0};  // declared before the reader, whose decoder writes it
    ArchivePtr r = apart ? zip::openDecoded(formats, openBytes, &consumedRaw)
                         : openReader(archivePath, formats, password, namesIn(archivePath));
    if (!r) return failed(unreadable(archivePath, formats) + made.undo());
    // Files from a marked archive (one downloaded, say) carry its mark.
    const std::optional<OriginMark> mark = readOriginMark(archiveFile);
    ArchivePtr w(archive_write_disk_new(), archive_write_free);
    archive_write_disk_set_options(w.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                ARCHIVE_EXTRACT_SECURE_SYMLINKS);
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
            // libarchive's own link checks refuse what this answers false for.
            (void)made.before(root, name, archive_entry_filetype(e) == AE_IFDIR);
            if (archive_write_header(w.get(), e) < ARCHIVE_WARN) return failed(w.get(), "cannot write entry");
            if (ZipOutcome out = copier.entry(e, name); !out.ok)
                return archive_entry_is_encrypted(e) ? zip::lockedEntry(r.get(), archivePath, !password.empty()) : out;
            if (archive_write_finish_entry(w.get()) < ARCHIVE_WARN) return failed(w.get(), "cannot write entry");
            if (mark && archive_entry_filetype(e) == AE_IFREG)
                ignoreFailure(putOriginMark(NativePath::fromSystem(under(root, name)), *mark),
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

Result<std::vector<ZipEntry>> zip::listWith(const NativePath& archiveFile, Formats formats) {
    auto opened = openRegularForRead(archiveFile);
    if (!opened) return opened.error();
    opened->handle.reset();  // opened only to refuse what is no regular file
    return zip::listJudgingNames(
        [&](const std::string& charset) { return openReader(archiveFile.text(), formats, "", charset); },
        [](archive_entry* e) { return entryName(archive_entry_pathname_w(e)); },
        zip::wholeFileName(archiveFile.text()));
}

bool needsPassword(const NativePath& archive) {
    auto opened = openRegularForRead(archive);
    if (!opened) return false;
    opened->handle.reset();  // opened only to refuse what is no regular file
    ArchivePtr r = openReader(archive.text(), Formats::Any);
    return r && zip::encryptedEntries(r.get());
}

}  // namespace platform
