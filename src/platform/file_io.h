#pragma once
// Files written by several threads at their own offsets, and files read whole or in part.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/native_path.h"
#include "platform/result.h"

namespace platform {
using FileHandle = intptr_t;
constexpr FileHandle kNoFile = -1;

// Opens an existing regular file for writing, neither creating nor emptying it.
FileHandle openForWrite(const std::string& nativePath);
// Opens for reading and writing, creating the file when missing and emptying it when present.
// Both refuse (kNoFile) a pipe, a device or a socket of that name without waiting on it.
FileHandle createEmpty(const std::string& nativePath);
// Creates an empty file of that name; fails (file_exists) when anything has the name, so an item
// created in the meantime is never truncated.
Status createNewFile(const NativePath& path);
bool setFileLength(FileHandle f, int64_t length);
// Writes all n bytes at `offset` without moving a shared position.
bool writeAt(FileHandle f, const char* data, size_t n, int64_t offset);
void closeFile(FileHandle f);
// Size of a regular file, -1 when it cannot be examined.
int64_t fileSize(const std::string& nativePath);

// Opens a file for reading, only when the opened file is a regular one: the open never waits on a
// named pipe, and a name swapped for a pipe or a device (or a link to one) between a look-up and
// the open is refused. Sets `size`. kNoFile on failure, with `error` (when given) set to the
// system's error number, or to 0 when the item exists but is not a regular file.
FileHandle openRegularForRead(const std::string& nativePath, int64_t& size, int* error = nullptr);
// Reads up to n bytes at `offset`; the count read (0 at the end), -1 on failure.
int64_t readAt(FileHandle f, char* data, size_t n, int64_t offset);

// The whole content of a regular file of at most `maxBytes`; nothing when the file is missing, is
// not a regular file, is larger (also when it grows while being read) or cannot be read.
std::optional<std::string> readWholeFile(const std::string& nativePath, int64_t maxBytes);
// The first bytes of a regular file, read with one read of at most n bytes; "" when it is missing,
// not a regular file or unreadable.
std::string readFileHead(const std::string& nativePath, size_t n);
}  // namespace platform
