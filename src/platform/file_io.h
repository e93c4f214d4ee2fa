#pragma once
// Files written by several threads at their own offsets, and files read whole or in part.
#include <cstdint>
#include <string>

#include "platform/file_handle.h"
#include "platform/native_path.h"
#include "platform/result.h"

namespace platform {

// Opens an existing regular file for writing, neither creating nor emptying it.
Result<FileHandle> openForWrite(const NativePath& path);
// Opens for reading and writing, creating the file when missing and emptying it when present.
// Both refuse a pipe, a device or a socket of that name without waiting on it (invalid_argument,
// or the system's error when the open itself fails, as for a pipe nobody reads).
Result<FileHandle> createEmpty(const NativePath& path);
// As createEmpty, for a file that is given its length first and then written at scattered offsets
// (a segmented download): what is not written yet takes no room, and a write far into the file
// does not first fill everything before it with zeros. Windows marks the file sparse (where the
// volume cannot hold sparse files it stays an ordinary one); a Linux file is so already.
Result<FileHandle> createSparse(const NativePath& path);
// Creates an empty file of that name; fails (file_exists) when anything has the name, so an item
// created in the meantime is never truncated.
Status createNewFile(const NativePath& path);
Status setFileLength(const FileHandle& f, int64_t length);
// Writes all n bytes at `offset` without moving a shared position.
Status writeAt(const FileHandle& f, const char* data, size_t n, int64_t offset);
// Size of a regular file; invalid_argument for anything else.
Result<int64_t> fileSize(const NativePath& path);

struct OpenedFile {
    FileHandle handle;
    int64_t size = 0;  // bytes at the open
};

// Opens a file for reading, only when the opened file is a regular one: the open never waits on a
// named pipe, and a name swapped for a pipe or a device (or a link to one) between a look-up and
// the open is refused: invalid_argument for an item that is no regular file (is_a_directory for a
// folder), else the system's error.
Result<OpenedFile> openRegularForRead(const NativePath& path);
// Reads up to n bytes at `offset`; the count read (0 at the end).
Result<int64_t> readAt(const FileHandle& f, char* data, size_t n, int64_t offset);

// The whole content of a regular file of at most `maxBytes`; fails when the file is missing, is
// not a regular file, is larger (file_too_large, also when it grows while being read) or cannot
// be read.
Result<std::string> readWholeFile(const NativePath& path, int64_t maxBytes);
// The first bytes of a regular file, read with one read of at most n bytes; fails when it is
// missing, not a regular file or unreadable.
Result<std::string> readFileHead(const NativePath& path, size_t n);
}  // namespace platform
