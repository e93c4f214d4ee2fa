#pragma once
// Reading a whole folder with the status of every entry, in as few system calls as the platform
// allows.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/attributes.h"
#include "platform/item_status.h"
#include "platform/result.h"

namespace platform {

struct FolderItem {
    std::string name;
    FileInfo info;
};

// One entry of a FolderTable: where its name lies in the table's names, and its description.
struct FolderRow {
    uint32_t nameAt = 0, nameLen = 0;
    int64_t size = 0;         // as FileInfo::size
    int64_t mtime = 0;        // as FileInfo::mtime
    uint32_t attributes = 0;  // FileAttribute bits
    bool isDir = false;
    bool partial = false;     // the listing's mark of an unfinished download (a resume file beside it)
    bool hidden() const { return isHidden(attributes); }
    bool link() const { return (attributes & kAttrReparsePoint) != 0; }
    void describe(const FileInfo& f) {
        size = f.size;
        mtime = f.mtime;
        attributes = f.attributes;
        isDir = f.isDir;
    }
    FileInfo info() const { return FileInfo{isDir, size, mtime, attributes}; }
};

// A folder's entries held compactly: every name in one buffer, each followed by a NUL, and a row
// of 32 bytes per entry. A million entries take about 50 MB this way, where FolderItem records
// take twice that and one allocation per long name.
struct FolderTable {
    std::string names;
    std::vector<FolderRow> rows;
    std::string_view name(size_t i) const { return std::string_view(names).substr(rows[i].nameAt, rows[i].nameLen); }
};

// Every entry of the native folder except "." and "..", in the order the file system returns
// them, each described as itself as fileInfo does (a link to a folder as a folder link). Entries
// whose status can no longer be read (removed in between) are left out, and so are names that
// have no Windows form. Fails when the folder cannot be read completely (missing, denied, not a
// folder).
Result<std::vector<FolderItem>> scanFolder(const NativePath& folder);
// The same entries, in the same order, as one table: for folders of any size listed whole.
Result<FolderTable> scanFolderTable(const NativePath& folder);

// As scanFolder, but only the entries whose name `wanted` accepts are described in full (and left
// out when their status can no longer be read); the others carry only `isDir`, taken from the
// folder entry's type where the file system reports it (false for every link), and the hidden
// attribute where the name alone gives it (Windows reports every attribute with the name). For walks that
// need the status of few entries: most are then never queried.
Result<std::vector<FolderItem>> scanFolderFor(const NativePath& folder,
                                              const std::function<bool(std::string_view name)>& wanted);

struct FolderEntry {
    std::string name;
    ItemType type = ItemType::File;  // the entry's own type: a link is a Link
};

// Every entry of the native folder except "." and "..", in the order the file system returns
// them, names without a Windows form included: for work on a whole tree (copying it) that must
// leave nothing out. Fails when the folder cannot be read completely.
Result<std::vector<FolderEntry>> folderEntries(const NativePath& folder);

}  // namespace platform
