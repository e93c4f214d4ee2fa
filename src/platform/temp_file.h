#pragma once
// Files of this process in the temporary folder.
#include <optional>
#include <string>
#include <string_view>

#include "platform/native_path.h"
#include "platform/result.h"

namespace platform {
// Creates a new file in `dir`, readable by this user only, named after `pattern` with its "*"
// replaced by a random decimal number (never reusing an existing file), writes the bytes (a failed
// write is ignored) and gives its path.
Result<NativePath> writeTempFile(const NativePath& dir, std::string_view pattern, std::string_view bytes);

// One candidate name of writeTempFile: the pattern's "*" replaced by a random decimal number, in
// `dir`; nothing for a pattern without "*".
std::optional<NativePath> tempFileCandidate(const NativePath& dir, std::string_view pattern);
}  // namespace platform
