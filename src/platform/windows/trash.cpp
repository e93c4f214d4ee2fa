// The Recycle Bin. Items go there through the shell (recycle_operation.h), which moves each one
// into "X:\$Recycle.Bin\<user's SID>" of its own volume as "$R<id><ext>", beside a
// "$I<id><ext>" record of its original path, size and deletion time. Those folders are read
// directly, as the shell does; what this program changes there is announced to the shell.
#include "platform/trash.h"

#include <windows.h>
#include <sddl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/tree.h"
#include "platform/windows/find_entries.h"
#include "platform/windows/handle.h"
#include "platform/windows/recycle_items.h"
#include "platform/windows/recycle_operation.h"
#include "platform/windows/recycle_record.h"
#include "platform/windows/shell_changes.h"
#include "platform/windows/text_wide.h"
#include "platform/windows/win_error.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string userSid() {
    win::Handle token;
    HANDLE t = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &t)) return "";
    token = win::Handle(t);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::string buf(size, '\0');
    if (!size || !GetTokenInformation(token.get(), TokenUser, buf.data(), size, &size)) return "";
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid, &text)) return "";
    std::string sid = win::narrow(text);
    LocalFree(text);
    return sid;
}

// "$I" records: version 1 holds the path in 260 UTF-16 units, version 2 (Windows 10) its length
// first. Both begin with the version, the size and the deletion time, eight bytes each.
bool readRecord(const std::string& infoPath, TrashItem& item) {
    const wchar_t drive = infoPath.empty() ? L'\0' : static_cast<wchar_t>(static_cast<unsigned char>(infoPath[0]));
    auto bytes = readWholeFile(NativePath::fromSystem(infoPath), 64 * 1024);
    if (!bytes || bytes->size() < 24) return false;
    int64_t version, size, deleted;
    std::memcpy(&version, bytes->data(), 8);
    std::memcpy(&size, bytes->data() + 8, 8);
    std::memcpy(&deleted, bytes->data() + 16, 8);
    std::wstring path;
    if (version == 2 && bytes->size() >= 28) {
        uint32_t chars;
        std::memcpy(&chars, bytes->data() + 24, 4);
        if (28 + size_t{chars} * 2 > bytes->size()) return false;
        path.assign(chars, L'\0');
        std::memcpy(path.data(), bytes->data() + 28, size_t{chars} * 2);
    } else if (version == 1 && bytes->size() >= 24 + 520) {
        path.assign(260, L'\0');
        std::memcpy(path.data(), bytes->data() + 24, 520);
    } else {
        return false;
    }
    path.resize(wcsnlen(path.c_str(), path.size()));
    if (path.empty()) return false;
    FILETIME ft{static_cast<DWORD>(deleted & 0xffffffff), static_cast<DWORD>(static_cast<uint64_t>(deleted) >> 32)};
    // A record naming a place off its own drive (a removable drive's bin is anyone's to write)
    // keeps an unknown location.
    const bool fits = win::recordedOriginFits(path, drive);
    item.originalPath = fits ? NativePath::fromSystem(win::narrow(path)) : NativePath();
    item.name = fits ? item.originalPath.name() : win::narrow(win::recordedName(path));
    if (item.name.empty()) item.name = "$R" + nativeNameOf(infoPath).substr(2);
    item.size = size;
    item.deletedAt = win::unixSeconds(ft);
    return true;
}

std::string recordOf(const std::string& id) {
    return joinNative(nativeParentOf(id), "$I" + nativeNameOf(id).substr(2));
}

bool sameFolder(const std::string& a, const std::string& b) {
    return CompareStringOrdinal(win::widen(a).c_str(), -1, win::widen(b).c_str(), -1, TRUE) == CSTR_EQUAL;
}

// The trash item `id` names: "$R..." directly inside one of the user's Recycle Bin folders.
bool isTrashItem(const std::string& id) {
    std::string name = nativeNameOf(id);
    if (name.size() < 3 || !name.starts_with("$R") || name.find_first_of("\\/") != std::string::npos) return false;
    if (name == "." || name == "..") return false;
    std::string folder = nativeParentOf(id);
    for (const auto& t : userTrashFolders())
        if (sameFolder(folder, t.text())) return true;
    return false;
}

bool describe(const std::string& id, TrashItem& out) {
    TrashItem item;
    if (!readRecord(recordOf(id), item)) return false;
    DWORD a = GetFileAttributesW(win::systemPath(id).c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return false;
    item.id = NativePath::fromSystem(id);
    item.isDir = a & FILE_ATTRIBUTE_DIRECTORY;
    out = std::move(item);
    return true;
}

}  // namespace

Status moveToTrash(const NativePath& path) { return moveAllToTrash({path}).front(); }

std::vector<Status> moveAllToTrash(const std::vector<NativePath>& paths) {
    return win::recycleItems(paths, win::recycleWithShell);
}

Status emptyTrash() {
    HRESULT hr = SHEmptyRecycleBinW(nullptr, nullptr, SHERB_NOCONFIRMATION | SHERB_NOPROGRESSUI | SHERB_NOSOUND);
    // An empty bin answers E_UNEXPECTED on some versions: it is cleared all the same.
    if (!SUCCEEDED(hr) && hr != E_UNEXPECTED) return std::errc::io_error;
    win::announce(win::emptyingChanges(userTrashFolders()));
    return {};
}

std::vector<NativePath> userTrashFolders() {
    std::vector<NativePath> out;
    const std::string sid = userSid();
    if (sid.empty()) return out;
    for (const auto& d : drives()) {
        UINT type = GetDriveTypeW(win::widen(d.nativeRoot.text()).c_str());
        if (type == DRIVE_FIXED || type == DRIVE_REMOVABLE) out.push_back(d.nativeRoot / "$Recycle.Bin" / sid);
    }
    return out;
}

std::vector<TrashItem> listTrashItems() {
    std::vector<TrashItem> out;
    for (const auto& trash : userTrashFolders()) {
        const std::string& folder = trash.text();
        std::vector<TrashItem> items;
        win::forEachEntry(folder, [&](const WIN32_FIND_DATAW& d) {
            std::string name = win::narrow(d.cFileName);
            TrashItem item;
            if (name.starts_with("$R") && describe(joinNative(folder, name), item)) items.push_back(std::move(item));
        });
        std::sort(items.begin(), items.end(), [](const TrashItem& a, const TrashItem& b) { return a.name < b.name; });
        out.insert(out.end(), items.begin(), items.end());
    }
    return out;
}

Result<TrashItem> findTrashItem(const NativePath& id) {
    TrashItem item;
    if (!isTrashItem(id.text()) || !describe(id.text(), item)) return std::errc::invalid_argument;
    return item;
}

Status restoreTrashItem(const NativePath& id, const NativePath& target) {
    auto item = findTrashItem(id);
    if (!item) return std::errc::invalid_argument;
    // An item goes back onto the drive of its Recycle Bin only.
    if (!win::recordedOriginFits(win::widen(target.text()), static_cast<wchar_t>(static_cast<unsigned char>(id.text()[0]))))
        return std::errc::operation_not_permitted;
    std::error_code ec;
    fs::create_directories(fs::path(win::systemPath(target.parent().text())), ec);
    if (!MoveFileExW(win::systemPath(id.text()).c_str(), win::systemPath(target.text()).c_str(), MOVEFILE_COPY_ALLOWED))
        return win::lastWinError();
    DeleteFileW(win::systemPath(recordOf(id.text())).c_str());
    win::announce(win::restoreChanges(id, target, item->isDir));
    return {};
}

Status deleteTrashItem(const NativePath& id) {
    const DWORD attributes = GetFileAttributesW(win::systemPath(id.text()).c_str());
    if (!findTrashItem(id)) return std::errc::invalid_argument;
    std::error_code ec;
    ec = removeTree(id).error();
    if (ec) return ec;
    DeleteFileW(win::systemPath(recordOf(id.text())).c_str());
    win::announce(win::removalChanges(id, attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)));
    return {};
}

}  // namespace platform
