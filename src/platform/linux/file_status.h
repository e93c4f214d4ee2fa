#pragma once
// Turning a Linux status record into the Windows-terms description of platform/attributes.h.
#include <sys/stat.h>

#include <string_view>

#include "platform/attributes.h"

namespace platform {

// The attributes a name alone gives: hidden when it starts with "." (the Linux convention).
inline uint32_t nameAttributes(std::string_view name) {
    return !name.empty() && name.front() == '.' ? uint32_t{kAttrHidden} : 0u;
}

// Hidden as the name says, read-only when the owner may not write, archive for regular files,
// directory for folders, a reparse point for a link (as a Windows symbolic link is), never system.
inline uint32_t attributesOf(std::string_view name, const struct stat& st) {
    uint32_t a = nameAttributes(name);
    if (!(st.st_mode & S_IWUSR)) a |= kAttrReadOnly;
    if (S_ISDIR(st.st_mode)) a |= kAttrDirectory;
    if (S_ISREG(st.st_mode)) a |= kAttrArchive;
    if (S_ISLNK(st.st_mode)) a |= kAttrReparsePoint;
    return a;
}

inline FileInfo fileInfoOf(std::string_view name, const struct stat& st) {
    FileInfo f;
    f.isDir = S_ISDIR(st.st_mode);
    f.size = static_cast<int64_t>(st.st_size);
    f.mtime = static_cast<int64_t>(st.st_mtim.tv_sec);  // tv_nsec >= 0: already rounded down
    f.attributes = attributesOf(name, st);
    return f;
}

// Turns the description of a link whose target is a folder into that of a Windows directory
// link: a folder with no length that is a reparse point.
inline void describeAsFolderLink(FileInfo& f) {
    f.isDir = true;
    f.size = 0;
    f.attributes = (f.attributes & ~kAttrArchive) | kAttrDirectory | kAttrReparsePoint;
}

}  // namespace platform
