#include "platform/tree.h"

#include <windows.h>

#include <utility>
#include <vector>

#include "platform/paths.h"
#include "platform/windows/find_entries.h"
#include "platform/windows/handle.h"
#include "platform/windows/text_wide.h"
#include "platform/windows/tree_system.h"
#include "platform/windows/win_error.h"

namespace platform {
namespace win {

walk::Entry treeEntryOf(const WIN32_FIND_DATAW& d) {
    walk::Entry e;
    e.name = narrow(d.cFileName);
    e.system = d.dwFileAttributes;
    const bool folder = d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    const bool reparse = d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
    e.enter = folder && !reparse;
    // A link's length is no data of its own; a cloud or other reparse file holds its contents.
    const bool link = reparse && IsReparseTagNameSurrogate(d.dwReserved0);
    if (!folder && !link) e.bytes = (static_cast<uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
    return e;
}

RemoveCall removeCallFor(DWORD attributes) {
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? RemoveCall::RemoveDirectory : RemoveCall::DeleteFile;
}

walk::System treeSystem(FindOne findOne, FindAll findAll, RemoveOne removeOne) {
    walk::System sys;
    sys.describe = [findOne = std::move(findOne)](const NativePath& path) -> Result<walk::Entry> {
        auto d = findOne(path.text());
        if (!d) return d.error();
        walk::Entry e = treeEntryOf(*d);
        e.name = path.name();
        return e;
    };
    sys.scan = [findAll = std::move(findAll)](const NativePath& folder, bool, std::vector<walk::Entry>& out) {
        return findAll(folder.text(), [&](const WIN32_FIND_DATAW& d) { out.push_back(treeEntryOf(d)); });
    };
    sys.remove = [removeOne = std::move(removeOne)](const NativePath& path, const walk::Entry& e) {
        return removeOne(path.text(), removeCallFor(e.system), e.system);
    };
    return sys;
}

namespace {

Result<WIN32_FIND_DATAW> findItself(const std::string& path) {
    WIN32_FIND_DATAW d{};
    const std::wstring wide = systemPath(path);
    HANDLE h = FindFirstFileExW(wide.c_str(), FindExInfoBasic, &d, FindExSearchNameMatch, nullptr, 0);
    if (h != INVALID_HANDLE_VALUE) {
        FindClose(h);
        return d;
    }
    const std::error_code e = lastWinError();
    // A drive root is no entry of any folder: its attributes come on their own.
    const DWORD a = GetFileAttributesW(wide.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return e;
    d.dwFileAttributes = a;
    return d;
}

bool callOnce(const std::wstring& path, RemoveCall call) {
    return call == RemoveCall::RemoveDirectory ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str());
}

// Clears the read-only attribute of the entry itself (a link's own, never its target's).
bool clearReadOnly(const std::wstring& path, DWORD attributes) {
    Handle h(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h) return false;
    FILE_BASIC_INFO info{};
    info.FileAttributes = (attributes & ~FILE_ATTRIBUTE_READONLY) ? (attributes & ~FILE_ATTRIBUTE_READONLY)
                                                                   : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(h.get(), FileBasicInfo, &info, sizeof info);
}

// A read-only entry is refused by both calls: the user asked for it to go, as Explorer lets it.
Status removeItself(const std::string& path, RemoveCall call, DWORD attributes) {
    const std::wstring wide = systemPath(path);
    if (callOnce(wide, call)) return {};
    const DWORD e = GetLastError();
    if (e == ERROR_ACCESS_DENIED && (attributes & FILE_ATTRIBUTE_READONLY) && clearReadOnly(wide, attributes) &&
        callOnce(wide, call))
        return {};
    return errorOf(e);
}

walk::System windowsTree() { return treeSystem(findItself, forEachEntry, removeItself); }

bool isFolder(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace
}  // namespace win

Status createFolder(const NativePath& folder) {
    if (folder.empty()) return std::errc::no_such_file_or_directory;
    if (!CreateDirectoryW(win::systemPath(folder.text()).c_str(), nullptr)) return win::errorOf(GetLastError());
    return {};
}

Status createFolders(const NativePath& folder) {
    if (folder.empty()) return std::errc::no_such_file_or_directory;
    std::vector<std::wstring> missing;
    for (std::string p = folder.text();;) {
        std::wstring wide = win::systemPath(p);
        const DWORD a = GetFileAttributesW(wide.c_str());
        if (a != INVALID_FILE_ATTRIBUTES) {
            if (!(a & FILE_ATTRIBUTE_DIRECTORY)) return std::errc::not_a_directory;
            break;
        }
        const DWORD e = GetLastError();
        if (e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND) return win::errorOf(e);
        missing.push_back(std::move(wide));
        std::string up = nativeParentOf(p);
        if (up.empty() || up == p) break;
        p = std::move(up);
    }
    for (auto m = missing.rbegin(); m != missing.rend(); ++m) {
        if (CreateDirectoryW(m->c_str(), nullptr)) continue;
        const DWORD e = GetLastError();
        if (e == ERROR_ALREADY_EXISTS && win::isFolder(*m)) continue;  // made meanwhile
        return win::errorOf(e);
    }
    return {};
}

TreeCount countTree(const NativePath& root, const std::function<bool()>& stop) {
    return walk::countTree(win::windowsTree(), root, stop);
}

Status removeTree(const NativePath& root, const RemoveHooks& hooks) {
    return walk::removeTree(win::windowsTree(), root, hooks);
}

}  // namespace platform
