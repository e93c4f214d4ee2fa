#pragma once
// Writing and reading zip archives.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/native_path.h"
#include "platform/result.h"

namespace platform {

// Not a Status: a failure is told to the user in words that name the entry and what went wrong.
struct ZipOutcome {
    bool ok = false;
    std::string message;  // what went wrong, one line, paths in Windows form; empty on success
    int64_t skipped = 0;  // entries an extraction left out: pipes, devices and sockets
    bool whole = false;   // the archive was one compressed file (x.txt.gz), extracted as x.txt
    bool cancelled = false;  // stopped because its tick said so
};

// The progress of an archive job, called often while it works: `done` bytes (an extraction: of
// the archive read; a creation: of the sources read) and the entry at work. Answering false stops
// the job: it fails as "cancelled" (`ZipOutcome::cancelled`) and takes back what it wrote, as any
// failure does.
using ArchiveTick = std::function<bool(uint64_t done, const std::string& current)>;

// One entry of an archive as its header gives it.
struct ZipEntry {
    std::string name;     // as stored, "/" between its parts ("\\" read as one too)
    bool folder = false;  // a folder entry (other kinds that are no file are left out)
    int64_t size = 0;     // declared size in bytes, 0 for a folder
    int64_t mtime = 0;    // seconds since 1970
    bool whole = false;   // the archive is this one file compressed (x.txt.gz holds x.txt)
};

// The archive's files and folders in stored order, from their headers; `io_error` when it cannot
// be opened or read as a zip archive. Pipes, devices and sockets are left out, as extraction
// leaves them out.
Result<std::vector<ZipEntry>> listZip(const NativePath& archive);

// Writes the archive at `archive`, replacing a file of that name. Each source is stored under its
// own name: a file as one entry, a folder as its whole tree (empty folders included). Links to
// files are stored as the files they point to; other links, and pipes, devices and sockets inside
// folders, are left out. A source that is neither a file nor a folder fails the job before the
// archive is created; any failure removes the unfinished archive. The archive itself is never
// stored, even when it lies inside a source folder.
ZipOutcome writeZip(const std::vector<NativePath>& sources, const NativePath& archive);

// The formats an archive can be written in, and how hard it is compressed.
enum class PackFormat { Zip, SevenZip, TarGz, TarZst };
enum class PackLevel { Normal, Fast, Best };
// writeZip in any of the formats, with the same rules.
ZipOutcome writeArchive(const std::vector<NativePath>& sources, const NativePath& archive, PackFormat format,
                        PackLevel level, const ArchiveTick& tick = {});
// The formats this build writes (a compression whose library is missing is not offered).
std::vector<PackFormat> packFormats();

// Extracts the archive into `folder` (created when missing), overwriting files of the same name.
// Entries that are pipes, devices or sockets are never made (a device node made by a program
// running with rights could open any disk): they are left out and counted in `skipped`.
// An entry never lands outside the folder: absolute names, ".." and paths through links are
// refused, which fails the extraction. Names with "\" are read as Windows paths.
// The contents may fill at most `spaceLeft` bytes (the free space of the destination volume):
// an archive whose declared sizes (each counted in whole 4 KiB blocks) exceed it is refused before
// anything is written; while writing, an entry that yields more bytes than it declares, or a total
// beyond `spaceLeft`, stops the job. A job that fails after it began writing removes every file
// and folder it created (the destination folder too, when it made it) and its message ends in
// "(what the extraction had written was removed)"; files it had already overwritten keep their
// new content, and the message says how many.
ZipOutcome extractZip(const NativePath& archive, const NativePath& folder, uint64_t spaceLeft);

// The same for every archive format libarchive reads here: zip, 7z, tar and its compressions, a
// single file compressed (gz, bz2, xz, zst: its one entry is named like the archive without that
// ending), RAR, ISO 9660, cpio, cab, lha, xar. A file that is none of these is `io_error`, and an
// extraction of it fails. Compressed streams are not read twice: their sizes are checked while
// writing only.
Result<std::vector<ZipEntry>> listArchive(const NativePath& archive);
ZipOutcome extractArchive(const NativePath& archive, const NativePath& folder, uint64_t spaceLeft);

// The same with the password for entries encrypted with one (zip's ZipCrypto and AES; libarchive
// decrypts no 7z or RAR archive, which fail saying so). A wrong password fails the extraction
// with a message that says so, and what it wrote is taken back. The password goes to libarchive
// only: it is never kept, written or logged.
ZipOutcome extractArchive(const NativePath& archive, const NativePath& folder, uint64_t spaceLeft,
                          const std::string& password, const ArchiveTick& tick = {});
// extractArchive of some entries only: each of `picks` (a path inside the archive, "/" between
// its parts, as listArchive names it) with everything below it, put in `folder` under its own
// last element ("Work/Reports" lands as "Reports"). Other entries are read past, never written;
// a hard link whose target is not picked is left out and counted in `skipped`.
ZipOutcome extractArchivePart(const NativePath& archive, const NativePath& folder, uint64_t spaceLeft,
                              const std::string& password, const std::vector<std::string>& picks,
                              const ArchiveTick& tick = {});
// The name an entry is extracted under by extractArchivePart: below the pick's own last element
// ("Work/Reports/a.txt" picked by "Work/Reports" gives "Reports/a.txt"); "" for an entry outside
// every pick. No picks: the name itself.
std::string pickedName(const std::string& name, const std::vector<std::string>& picks);
// Whether extracting the archive needs a password that extractArchive can use: a zip archive with
// encrypted entries. False for anything unreadable.
bool needsPassword(const NativePath& archive);

// The endings of archive names (lower case, ".tar.gz" before ".gz") that extractArchive reads
// on this system: the compressions whose library is built in.
std::vector<std::string> extractableEndings();

}  // namespace platform
