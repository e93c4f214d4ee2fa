#include "platform/atomic_file.h"

#include <windows.h>

#include <random>

#include "platform/folder_scan.h"
#include "platform/paths.h"
#include "platform/windows/atomic_move.h"
#include "platform/windows/handle.h"
#include "platform/windows/text_wide.h"
#include "platform/windows/win_error.h"

namespace platform {
namespace {

// Removes one left-over temporary file when it is old and no save has it open: a save opens its
// temporary file without sharing deletion, so the delete fails while one runs.
bool removeIfStale(const std::string& path, std::chrono::seconds minAge) {
    std::wstring w = win::systemPath(path);
    WIN32_FILE_ATTRIBUTE_DATA a{};
    if (!GetFileAttributesExW(w.c_str(), GetFileExInfoStandard, &a)) return false;
    if (a.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    if (win::unixSeconds(now) - win::unixSeconds(a.ftLastWriteTime) < minAge.count()) return false;
    return DeleteFileW(w.c_str());
}

}  // namespace

Status writeFileAtomic(const NativePath& target, std::string_view bytes, bool flush, FileAccess) {
    const std::string& path = target.text();
    if (path.empty() || path.back() == '\\' || path.back() == '/') return std::errc::invalid_argument;
    std::random_device rd;
    std::string tmp;
    win::Handle h;
    for (int i = 0; i < 20 && !h; ++i) {
        tmp = atomicTempName(target, std::to_string(rd())).text();
        // No FILE_SHARE_DELETE: a second instance cleaning up cannot remove it while it is written.
        h = win::Handle(CreateFileW(win::systemPath(tmp).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!h && GetLastError() != ERROR_FILE_EXISTS) return win::lastWinError();
    }
    if (!h) return std::errc::file_exists;
    std::error_code failed;
    for (size_t off = 0; off < bytes.size() && !failed;) {
        DWORD n = 0;
        DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - off, 1u << 30));
        if (!WriteFile(h.get(), bytes.data() + off, want, &n, nullptr)) failed = win::lastWinError();
        else if (n == 0) failed = std::make_error_code(std::errc::io_error);
        off += n;
    }
    if (!failed && flush && !FlushFileBuffers(h.get())) failed = win::lastWinError();
    h.reset();
    // Write-through: the rename is on disk when the call returns.
    DWORD moveFlags = MOVEFILE_REPLACE_EXISTING | (flush ? MOVEFILE_WRITE_THROUGH : 0);
    if (!failed) {
        if (Status moved = win::moveReplacing(win::systemPath(tmp), win::systemPath(path), moveFlags); !moved)
            failed = moved.error();
    }
    if (failed) DeleteFileW(win::systemPath(tmp).c_str());
    return failed ? Status(failed) : Status();
}

int removeStaleTempFiles(const NativePath& target, std::chrono::seconds minAge) {
    const std::string& nativePath = target.text();
    if (nativePath.empty() || nativePath.back() == '\\' || nativePath.back() == '/') return 0;
    const std::string folder = nativeParentOf(nativePath), name = nativeNameOf(nativePath);
    auto entries = folderEntries(NativePath::fromSystem(folder));
    if (!entries) return 0;
    int removed = 0;
    for (const auto& e : *entries)
        if (e.type == ItemType::File && isAtomicTempOf(e.name, name))
            removed += removeIfStale(joinNative(folder, e.name), minAge) ? 1 : 0;
    return removed;
}

}  // namespace platform
