#pragma once
// Copying file contents and renaming without replacing, with the fastest calls the system offers.
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// Copies the contents of the native file `source` into `target` (created if absent, truncated if
// present, an ordinary writable file). Contents only: the copy gets fresh timestamps and default
// permissions. Returns 0 or an errno value. Refuses (EEXIST) when the target is the source itself,
// also through a link or a hard link, and (ELOOP) when the target is a symbolic link, so that
// neither the source nor a file a link points to is ever truncated, and (EINVAL) for a source that
// is not a regular file (pipes and devices would never end). Shares a reflink where the
// file system allows it, else copies in the kernel, else through a buffer.
int copyFileContents(const std::string& source, const std::string& target);

// Told how many bytes were copied since its last call, after each stretch of at most a few MiB
// (a shared reflink reports the whole size at once); answering false stops the copy.
using CopyProgress = std::function<bool(uint64_t bytes)>;

// The same copy, reporting its progress; ECANCELED when `progress` stopped it (the target is then
// left partly written: the caller removes it).
int copyFileContents(const std::string& source, const std::string& target, const CopyProgress& progress);

// Renames `from` to `to` only when nothing has the name `to`; 0 or an errno value (EEXIST when
// the name is taken).
int renameNoReplace(const std::string& from, const std::string& to);

}  // namespace platform
