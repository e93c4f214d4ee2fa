#include "platform/folder_scan.h"

#include "platform/paths.h"
#include "platform/windows/find_entries.h"
#include "platform/windows/handle.h"
#include "platform/windows/text_wide.h"

namespace platform {
namespace {

// The listing already describes every entry in full: `wanted` saves nothing here.
bool scan(const std::string& nativeFolder, std::vector<FolderItem>& out) {
    out.clear();
    std::error_code e = win::forEachEntry(nativeFolder, [&](const WIN32_FIND_DATAW& d) {
        out.push_back({win::narrow(d.cFileName), win::fileInfoOf(d)});
    });
    if (e) out.clear();
    return !e;
}

}  // namespace

bool scanFolder(const std::string& nativeFolder, std::vector<FolderItem>& out) { return scan(nativeFolder, out); }

bool scanFolderFor(const std::string& nativeFolder, std::vector<FolderItem>& out,
                   const std::function<bool(std::string_view)>&) {
    return scan(nativeFolder, out);
}

Result<std::vector<FolderEntry>> folderEntries(const NativePath& folder) {
    std::vector<FolderEntry> entries;
    std::error_code e = win::forEachEntry(folder.text(), [&](const WIN32_FIND_DATAW& d) {
        bool link = (d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && win::isLinkTag(d.dwReserved0);
        ItemType type = link                                           ? ItemType::Link
                        : (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? ItemType::Folder
                                                                          : ItemType::File;
        entries.push_back({win::narrow(d.cFileName), type});
    });
    if (e) return e;
    return entries;
}

}  // namespace platform
