#pragma once
// Copying file contents and renaming without replacing, with the fastest calls the system offers.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/native_path.h"
#include "platform/result.h"

namespace platform {

// Copies the contents of the native file `source` into `target` (created if absent, truncated if
// present, an ordinary writable file). Contents only: the copy gets fresh timestamps and default
// permissions. Refuses (file_exists) when the target is the source itself, also through a link or
// a hard link, and (too_many_symbolic_link_levels) when the target is a symbolic link, so that
// neither the source nor a file a link points to is ever truncated, and (invalid_argument) for a
// source that is not a regular file (pipes and devices would never end). Shares a reflink where the
// file system allows it, else copies in the kernel, else through a buffer.
Status copyFileContents(const NativePath& source, const NativePath& target);

// Told how many bytes were copied since its last call, after each stretch of at most a few MiB
// (a shared reflink reports the whole size at once); answering false stops the copy.
using CopyProgress = std::function<bool(uint64_t bytes)>;

// The same copy, reporting its progress; operation_canceled when `progress` stopped it (the
// target is then left partly written: the caller removes it).
Status copyFileContents(const NativePath& source, const NativePath& target, const CopyProgress& progress);

// Renames `from` to `to` only when nothing has the name `to` (file_exists when the name is taken).
Status renameNoReplace(const NativePath& from, const NativePath& to);

// Renames `from` to `to`, replacing what has that name when the system allows it (a file, a
// link, an empty folder in place of a folder).
Status renameOver(const NativePath& from, const NativePath& to);

// Makes `target` a symbolic link with the same target text as the link `source`. not_supported
// (Windows) or operation_not_permitted (a Linux file system without links) where the link cannot
// be made here as a link: on Windows for a junction or mount point, and for a symbolic link when
// the user may make none (no privilege, no Developer Mode). The caller then copies what it points to.
Status copyLink(const NativePath& source, const NativePath& target);

}  // namespace platform
