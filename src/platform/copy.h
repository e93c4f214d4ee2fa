#pragma once
// Copying file contents and renaming without replacing, with the fastest calls the system offers.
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

// Renames `from` to `to` only when nothing has the name `to`; 0 or an errno value (EEXIST when
// the name is taken).
int renameNoReplace(const std::string& from, const std::string& to);

}  // namespace platform
