#include "platform/folder_scan.h"

#include "platform/paths.h"
#include "platform/windows/find_entries.h"
#include "platform/windows/handle.h"
#include "platform/windows/text_wide.h"

namespace platform {
namespace {

// The listing already describes every entry in full: `wanted` saves nothing here.
Result<std::vector<FolderItem>> scan(const NativePath& folder) {
    std::vector<FolderItem> out;
    std::error_code e = win::forEachEntry(folder.text(), [&](const WIN32_FIND_DATAW& d) {
        out.push_back({win::narrow(d.cFileName), win::fileInfoOf(d)});
    });
    if (e) return e;
    return out;
}

}  // namespace

Result<std::vector<FolderItem>> scanFolder(const NativePath& folder) { return scan(folder); }

Result<FolderTable> scanFolderTable(const NativePath& folder) {
    FolderTable out;
    bool tooLarge = false;
    std::error_code e = win::forEachEntry(folder.text(), [&](const WIN32_FIND_DATAW& d) {
        std::string name = win::narrow(d.cFileName);
        if (out.names.size() + name.size() + 1 > UINT32_MAX) {
            tooLarge = true;
            return;
        }
        FolderRow row;
        row.nameAt = static_cast<uint32_t>(out.names.size());
        row.nameLen = static_cast<uint32_t>(name.size());
        row.describe(win::fileInfoOf(d));
        out.names += name;
        out.names.push_back('\0');
        out.rows.push_back(row);
    });
    if (e) return e;
    if (tooLarge) return std::errc::value_too_large;
    return out;
}

Result<std::vector<FolderItem>> scanFolderFor(const NativePath& folder, const std::function<bool(std::string_view)>&) {
    return scan(folder);
}

Result<std::vector<FolderEntry>> folderEntries(const NativePath& folder) {
    std::vector<FolderEntry> entries;
    std::error_code e = win::forEachEntry(folder.text(), [&](const WIN32_FIND_DATAW& d) {
        entries.push_back({win::narrow(d.cFileName), win::entryTypeOf(d.dwFileAttributes, d.dwReserved0)});
    });
    if (e) return e;
    return entries;
}

}  // namespace platform
