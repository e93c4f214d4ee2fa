#pragma once
// Writing and reading zip archives. Paths are native.
#include <string>
#include <vector>

namespace platform {

struct ZipOutcome {
    bool ok = false;
    std::string message;  // what went wrong, one line; empty on success
};

// Writes the archive at `archive`, replacing a file of that name. Each source is stored under its
// own name: a file as one entry, a folder as its whole tree (empty folders included). Links to
// files are stored as the files they point to; other links are left out. The archive itself is
// never stored, even when it lies inside a source folder.
ZipOutcome writeZip(const std::vector<std::string>& sources, const std::string& archive);

// Extracts the archive into `folder` (created when missing), overwriting files of the same name.
// An entry never lands outside the folder: absolute names, ".." and paths through links are
// refused, which fails the extraction. Names with "\" are read as Windows paths.
ZipOutcome extractZip(const std::string& archive, const std::string& folder);

}  // namespace platform
