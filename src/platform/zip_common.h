#pragma once
// The parts of the zip jobs that are the same on every system (libarchive itself is): failure
// texts, what an extraction has made so that a failed one can take it back, and the copy of one
// entry's bytes within its declared size and the space left. Used by platform/*/zip_archive.cpp.
#include <archive.h>
#include <archive_entry.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/zip_archive.h"

namespace platform::zip {

using ArchivePtr = std::unique_ptr<archive, int (*)(archive*)>;

ZipOutcome failed(std::string message);
// The library's own text of the failure, else `fallback`.
ZipOutcome failed(archive* a, const std::string& fallback);

// The text up to its first line break.
std::string oneLine(const std::string& text);
std::string megabytes(uint64_t bytes);
// The archive's contents do not fit in `spaceLeft`.
std::string noRoom(const std::string& archivePath, uint64_t spaceLeft);

// What a reader takes: zip only (the zip methods), or every format extractArchive reads.
enum class Formats { Zip, Any };
// Enables the formats on `r`; for `Any` also the compressions whose library is built in, never
// one that libarchive would run as an outside program. Zip names stored without the UTF-8 flag
// are read in `nameCharset` when one is given (see `zipNameCharset`).
void supportFormats(archive* r, Formats which, const std::string& nameCharset = "");
// The character set of a zip archive's names stored without the UTF-8 flag, judged from the
// bytes of all its names (util::guessNameCharset); `open` opens a reader on the archive's bytes.
// "" for an archive of another format or one whose names are all ASCII.
std::string zipNameCharset(const std::function<int(archive*)>& open);
// The character set in which to read the names again after a listing made with them read as
// ISO 8859-1 (kBytesCharset): "" when no second reading is needed (not a zip archive, or every
// name ASCII, which reads the same in all of them).
constexpr const char* kBytesCharset = "ISO-8859-1";
std::string charsetAfter(archive* r, const std::vector<ZipEntry>& listed);
// listEntries with zip names read as their bytes first and, only where some are outside ASCII,
// again in the character set judged from them. `open` opens a reader reading zip names in the
// set given (null when it cannot).
Result<std::vector<ZipEntry>> listJudgingNames(const std::function<ArchivePtr(const std::string& charset)>& open,
                                               const std::function<std::string(archive_entry*)>& nameOf,
                                               const std::string& wholeName);
// After the first header: the reader took a file that is no archive (a stream without any
// compression read as one raw entry).
bool notAnArchive(archive* r);
// Whether the first header came from a compressed single file (x.txt.gz), whose one entry has
// no name of its own.
bool wholeFile(archive* r);
// The name of that entry: the archive's own name without its last ending ("x.txt.gz" gives
// "x.txt").
std::string wholeFileName(const std::string& archivePath);
// The name without leading "./" (tar archives made of "." store every name so).
std::string cleanName(std::string name);
// Whether reading every header costs little more than reading the archive's directory: no
// compression around it and a format whose entries can be skipped without decoding them.
bool headersCheap(archive* r);

// Whether the archive is a stream format (tar, cpio) inside a compression, which
// `openDecoded` reads faster.
bool decodedApart(archive* r);
// A reader of the archive whose compression is decoded on a thread of its own, so that decoding
// and writing the files use two cores, as `tar xzf` does with its gzip process. `open` opens a
// reader on the archive's bytes (it is given one with the compressions enabled). Null when the
// stream cannot be opened.
// `consumed`, when given, follows the bytes of the archive read so far (it must outlive the reader).
ArchivePtr openDecoded(Formats formats, const std::function<int(archive*)>& open,
                       std::atomic<uint64_t>* consumed = nullptr);

// Sets the writer up for the format and level; false when this build cannot write it.
bool setUpWriter(archive* w, PackFormat format, PackLevel level);

// Hands a non-empty password to the reader before it is opened.
void givePassword(archive* r, const std::string& password);
// Whether the opened reader's archive has entries it can decrypt with a password (zip).
bool encryptedEntries(archive* r);
// The failure of an encrypted entry: no password, a wrong one, or a format libarchive cannot
// decrypt.
ZipOutcome lockedEntry(archive* r, const std::string& archivePath, bool passwordGiven);

// Pipes, devices and sockets: never made by an extraction, nor listed.
bool leftOut(archive_entry* e);

// The files and folders of the opened archive, each name as `nameOf` reads it; `io_error` when
// a header cannot be read.
// A compressed single file is listed as one file named by `wholeName`.
Result<std::vector<ZipEntry>> listEntries(archive* r, const std::function<std::string(archive_entry*)>& nameOf,
                                          const std::string& wholeName = "");

// The extraction and listing behind the zip_archive.h functions (each system's zip_archive.cpp).
ZipOutcome extractWith(const NativePath& archive, const NativePath& into, uint64_t spaceLeft, Formats formats,
                       const std::string& password, const std::vector<std::string>& picks = {},
                       const ArchiveTick& tick = {});

// The failure of a job its tick stopped.
ZipOutcome cancelledJob();
Result<std::vector<ZipEntry>> listWith(const NativePath& archive, Formats formats);

// Removes a file or folder tree that an extraction created (each system's zip_archive.cpp).
void removeExtracted(const std::string& nativePath);

// What an extraction has made, so that a failed one can take it back, and the folders on the way
// that it knows to be real folders (checked, or made by it), so that each is looked at once.
struct Made {
    std::vector<std::string> created;  // topmost new items, in the order they appeared
    int overwritten = 0;               // regular files that existed and were written over
    std::unordered_set<std::string> folders;

    // Notes the items that writing `relative` (inside `root`, a folder entry when `folder`) is
    // about to create: the first missing element on the way, which holds everything below it.
    // False when the entry would be written through a link (one the archive made, say): a link
    // on the way, a folder entry where a link stands (its mode and time would go to the link's
    // target), or another entry where a folder stands (which would turn a folder met before into
    // something else). Such an entry is refused. Names with ".." are refused when the entry is
    // written, so they are not followed here.
    bool before(const std::string& root, const std::string& relative, bool folder);
    // Whether every folder on the way to `relative` is a real folder, no link: for the target of a
    // hard link, which is not written but must not be reached through a link either.
    bool reachable(const std::string& root, const std::string& relative);
    // Removes what was created, newest first; the text to add to the failure ("" when the job had
    // neither created nor overwritten anything).
    std::string undo() const;
};

// The bytes of one entry, stopped as soon as the entry yields more than it declares or the whole
// extraction more than the space left.
// With a tick, each block is reported with the archive's bytes read so far (`consumed`).
struct Copier {
    archive* r;
    archive* w;
    const std::string& archivePath;
    uint64_t spaceLeft;
    uint64_t written = 0;
    ArchiveTick tick = {};
    std::function<uint64_t()> consumed = {};

    ZipOutcome entry(archive_entry* e, const std::string& name);
};

}  // namespace platform::zip
