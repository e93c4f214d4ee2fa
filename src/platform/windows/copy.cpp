#include "platform/copy.h"

#include <windows.h>
#include <winioctl.h>

#include <memory>
#include <vector>

#include "platform/item_status.h"
#include "platform/windows/handle.h"
#include "platform/windows/link_copy.h"
#include "platform/windows/text_wide.h"
#include "platform/windows/item_record.h"
#include "platform/windows/win_error.h"

namespace platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool report(const CopyProgress& progress, uint64_t bytes) { return !progress || progress(bytes); }

// Compared by their 128-bit ids where the file system has them: on ReFS the 64-bit index of
// two different files may be the same.
bool sameItem(HANDLE a, const BY_HANDLE_FILE_INFORMATION& aInfo, HANDLE b, const BY_HANDLE_FILE_INFORMATION& bInfo) {
    return win::fileIdOf(a, aInfo) == win::fileIdOf(b, bInfo);
}

// Contents only, through a buffer: CopyFileExW would carry over the source's times and attributes
// (a read-only source gives a read-only copy), which the copy must not.
Status copyContents(const NativePath& source, const NativePath& target, const CopyProgress& progress) {
    win::Handle in(CreateFileW(win::systemPath(source.text()).c_str(), GENERIC_READ, kShareAll, nullptr,
                               OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!in) return win::lastWinError();
    BY_HANDLE_FILE_INFORMATION sst{};
    if (!GetFileInformationByHandle(in.get(), &sst)) return win::lastWinError();
    if (sst.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::errc::is_a_directory;
    if (GetFileType(in.get()) != FILE_TYPE_DISK) return std::errc::invalid_argument;
    // The link itself, never what it points to; not emptied on open: it may be the source.
    win::Handle out(CreateFileW(win::systemPath(target.text()).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!out) return win::lastWinError();
    BY_HANDLE_FILE_INFORMATION tst{};
    if (!GetFileInformationByHandle(out.get(), &tst)) return win::lastWinError();
    if (sameItem(in.get(), sst, out.get(), tst)) return std::errc::file_exists;
    if (tst.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return std::errc::too_many_symbolic_link_levels;
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(out.get(), zero, nullptr, FILE_BEGIN) || !SetEndOfFile(out.get())) return win::lastWinError();
    constexpr DWORD kChunk = 1 << 20;
    std::unique_ptr<char[]> buf(new char[kChunk]);
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(in.get(), buf.get(), kChunk, &n, nullptr)) return win::lastWinError();
        if (n == 0) return {};
        for (DWORD done = 0; done < n;) {
            DWORD w = 0;
            if (!WriteFile(out.get(), buf.get() + done, n - done, &w, nullptr)) return win::lastWinError();
            done += w;
        }
        if (!report(progress, n)) return std::errc::operation_canceled;
    }
}

// The reparse data of a symbolic link or junction, as FSCTL_GET_REPARSE_POINT gives it.
struct ReparseData {
    ULONG ReparseTag;
    USHORT ReparseDataLength;
    USHORT Reserved;
    USHORT SubstituteNameOffset;
    USHORT SubstituteNameLength;
    USHORT PrintNameOffset;
    USHORT PrintNameLength;
};

}  // namespace

Status copyFileContents(const NativePath& source, const NativePath& target) {
    return copyContents(source, target, CopyProgress{});
}

Status copyFileContents(const NativePath& source, const NativePath& target, const CopyProgress& progress) {
    return copyContents(source, target, progress);
}

// Without MOVEFILE_REPLACE_EXISTING a taken name fails the move; without MOVEFILE_COPY_ALLOWED a
// move to another volume fails instead of copying.
Status renameNoReplace(const NativePath& from, const NativePath& to) {
    return win::winStatus(MoveFileExW(win::systemPath(from.text()).c_str(), win::systemPath(to.text()).c_str(), 0));
}

Status renameOver(const NativePath& from, const NativePath& to) {
    return win::winStatus(MoveFileExW(win::systemPath(from.text()).c_str(), win::systemPath(to.text()).c_str(),
                                      MOVEFILE_REPLACE_EXISTING));
}

namespace win {

LinkCopy linkCopyFor(DWORD reparseTag) { return reparseTag == IO_REPARSE_TAG_SYMLINK ? LinkCopy::AsLink : LinkCopy::AsTarget; }

Status symlinkOutcome(bool created, DWORD error, bool exists) {
    if (created) return exists ? Status() : Status(std::errc::not_supported);
    const bool refused = error == ERROR_PRIVILEGE_NOT_HELD || error == ERROR_INVALID_PARAMETER ||
                         error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION;
    return refused ? Status(std::errc::not_supported) : Status(errorOf(error));
}

}  // namespace win

// A link that cannot be read or made as a link answers not_supported: the caller copies what it
// points to, so that no link fails a copy.
Status copyLink(const NativePath& source, const NativePath& target) {
    win::Handle h(CreateFileW(win::systemPath(source.text()).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h) return win::lastWinError();
    std::vector<char> buf(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD got = 0;
    if (!DeviceIoControl(h.get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, buf.data(), static_cast<DWORD>(buf.size()),
                         &got, nullptr))
        return std::errc::not_supported;
    const auto* r = reinterpret_cast<const ReparseData*>(buf.data());
    if (win::linkCopyFor(r->ReparseTag) == win::LinkCopy::AsTarget) return std::errc::not_supported;
    // A symbolic link's names follow its Flags field (ULONG); the text is kept as it is, relative
    // or not.
    const char* names = buf.data() + sizeof(ReparseData) + sizeof(ULONG);
    std::wstring text(reinterpret_cast<const wchar_t*>(names + r->PrintNameOffset), r->PrintNameLength / sizeof(wchar_t));
    if (text.empty())
        text.assign(reinterpret_cast<const wchar_t*>(names + r->SubstituteNameOffset),
                    r->SubstituteNameLength / sizeof(wchar_t));
    BY_HANDLE_FILE_INFORMATION info{};
    GetFileInformationByHandle(h.get(), &info);
    DWORD linkFlags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) linkFlags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
    const bool created = CreateSymbolicLinkW(win::systemPath(target.text()).c_str(), text.c_str(), linkFlags);
    const DWORD error = created ? ERROR_SUCCESS : GetLastError();
    return win::symlinkOutcome(created, error, created && itemExists(target, FollowLinks::No));
}

}  // namespace platform
