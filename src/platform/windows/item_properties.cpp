#include "platform/item_properties.h"

#include <windows.h>

#include "platform/paths.h"
#include "platform/windows/find_entries.h"
#include "platform/windows/handle.h"
#include "platform/windows/item_record.h"
#include "platform/windows/text_wide.h"
#include "platform/windows/win_error.h"

namespace platform {
namespace {

bool isZero(const FILETIME& t) { return t.dwLowDateTime == 0 && t.dwHighDateTime == 0; }

// Links inside the tree (directory links, junctions) are entries of their own, never entered.
bool walk(const std::string& folder, TreeTotals& t, const std::function<bool(const TreeTotals&)>& progress) {
    std::vector<std::string> folders;
    win::forEachEntry(folder, [&](const WIN32_FIND_DATAW& d) {
        bool dir = d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, link = d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
        if (dir && !link) {
            folders.push_back(joinNative(folder, win::narrow(d.cFileName)));
        } else {
            t.bytes += win::fileInfoOf(d).size;
            ++t.files;
        }
    });
    for (const auto& f : folders)
        if (!walk(f, t, progress)) return false;
    return !progress || progress(t);
}

}  // namespace

Result<ItemProperties> itemProperties(const NativePath& path) {
    const std::string& nativePath = path.text();
    if (nativePath.empty()) return std::errc::no_such_file_or_directory;
    // From the folder's entry where the system holds the item (the paging file).
    auto record = win::readItemRecord(nativePath, true);
    if (!record) return record.error();
    const BY_HANDLE_FILE_INFORMATION& info = record->info;
    ItemProperties out;
    FileInfo f = win::fileInfoOf(info);
    out.isDir = f.isDir;
    out.size = f.size;
    out.modified = f.mtime;
    // A time stored as zero is one the file system does not keep.
    out.hasAccessed = !isZero(info.ftLastAccessTime);
    out.accessed = out.hasAccessed ? win::unixSeconds(info.ftLastAccessTime) : 0;
    out.hasCreated = !isZero(info.ftCreationTime);
    out.created = out.hasCreated ? win::unixSeconds(info.ftCreationTime) : 0;
    // The attributes of the name the path gives: a link's own hidden or read-only bits.
    DWORD own = GetFileAttributesW(win::systemPath(nativePath).c_str());
    out.attributes = f.attributes;
    if (own != INVALID_FILE_ATTRIBUTES) {
        constexpr uint32_t kNameBits = kAttrReadOnly | kAttrHidden | kAttrSystem;
        out.attributes = (out.attributes & ~kNameBits) | (own & kNameBits);
    }
    return out;
}

TreeTotals sumTree(const NativePath& folder) { return sumTree(folder, nullptr); }

TreeTotals sumTree(const NativePath& folder, const std::function<bool(const TreeTotals&)>& progress) {
    const std::string& nativeFolder = folder.text();
    TreeTotals t;
    WIN32_FILE_ATTRIBUTE_DATA a{};
    if (nativeFolder.empty() ||
        !GetFileAttributesExW(win::systemPath(nativeFolder).c_str(), GetFileExInfoStandard, &a))
        return t;
    // A link given as the folder is one entry of its own length, as links inside a tree are.
    if (a.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        t.bytes = static_cast<int64_t>((static_cast<uint64_t>(a.nFileSizeHigh) << 32) | a.nFileSizeLow);
        t.files = 1;
        return t;
    }
    if (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) walk(nativeFolder, t, progress);
    return t;
}

}  // namespace platform
