#pragma once
// Places inside archives, as the page and the host write them: the archive's Windows path, "|",
// and the path inside it after a "\" ("C:\a\work.zip|\Work\Reports"; the archive's top is
// "C:\a\work.zip|"). An archive inside an archive is opened in turn, each behind its own "|"
// ("C:\a\work.zip|\old\x.7z|\docs"). "|" is no character of a Windows name, so the form is never a
// real path, and entries whose names hold one are left out of the listings.
// The archives are read, never written: an entry's bytes come from a copy made in a folder of this
// process in the temporary folder, removed when the program ends.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/native_path.h"
#include "platform/result.h"
#include "platform/zip_archive.h"

constexpr char kArchiveMark = '|';

// Whether the path names a place inside an archive.
bool insideArchive(std::string_view path);

struct ArchivePlace {
    std::string archive;              // the outermost archive, Windows form
    std::vector<std::string> nested;  // archives inside it, each by its path inside the one before
    std::string inner;                // the path inside the innermost archive, "" for its top
    // Paths inside archives have "/" between their parts, as listArchive names entries.
};

// The place the path names; nothing for a path without "|" or one with an empty, "." or ".."
// element inside an archive.
std::optional<ArchivePlace> archivePlace(std::string_view path);
// The place's path in the one form the page is given.
std::string placeText(const ArchivePlace& place);
// The place of the entry `name` in the folder `place`.
ArchivePlace childPlace(ArchivePlace place, const std::string& name);

// The file of the place's innermost archive: the outermost one itself, or a copy of each nested
// one made in turn. `io_error` when one is no readable archive or holds no such entry.
platform::Result<platform::NativePath> archiveFileOf(const ArchivePlace& place);

// The archive's entries from its headers (platform::listArchive); the last archive listed is
// kept while its size and time stay the same, so that moving from folder to folder inside it
// reads it once.
platform::Result<std::vector<platform::ZipEntry>> archiveEntries(const platform::NativePath& file);

// A copy of the entry `inner` (a file) of the archive file, made once per archive state and
// entry; `file_too_large` when its declared size exceeds `maxBytes`.
platform::Result<platform::NativePath> entryCopy(const platform::NativePath& file, const std::string& inner,
                                                 int64_t maxBytes);
