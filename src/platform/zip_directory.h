#pragma once
// A zip archive's listing from its central directory alone, as `unzip -l` reads it: one read of
// the directory instead of libarchive's walk over every entry's local header.
#include <optional>
#include <vector>

#include "platform/native_path.h"
#include "platform/zip_archive.h"

namespace platform {

// The entries as listArchive gives them (stored order, names with "/", folders ending in "/",
// pipes, devices and sockets left out). Nothing whenever this reading cannot give exactly that,
// so that the caller reads the archive with libarchive instead: a file that does not start as a
// zip archive or ends otherwise than in its directory (a self-extracting one), an entry that is a
// device, a pipe or a socket (libarchive reads some of them as files), a directory that
// does not hold together, or names outside ASCII stored without the UTF-8 flag and without
// Info-ZIP's Unicode path field that are not all well-formed UTF-8 (their code page is judged).
std::optional<std::vector<ZipEntry>> readZipDirectory(const NativePath& archive);

}  // namespace platform
