#pragma once
// Files written by several threads at their own offsets.
#include <cstdint>
#include <string>

namespace platform {
using FileHandle = intptr_t;
constexpr FileHandle kNoFile = -1;

// Opens an existing regular file for writing, neither creating nor emptying it.
FileHandle openForWrite(const std::string& nativePath);
// Opens for reading and writing, creating the file when missing and emptying it when present.
// kNoFile when the name holds anything but a regular file (a pipe, a device, a folder).
FileHandle createEmpty(const std::string& nativePath);
bool setFileLength(FileHandle f, int64_t length);
// Writes all n bytes at `offset` without moving a shared position.
bool writeAt(FileHandle f, const char* data, size_t n, int64_t offset);
void closeFile(FileHandle f);
// Size of a regular file, -1 when it cannot be examined.
int64_t fileSize(const std::string& nativePath);
}  // namespace platform
