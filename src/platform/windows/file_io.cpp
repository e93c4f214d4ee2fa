#include "platform/file_io.h"

#include <windows.h>

#include <algorithm>

#include "platform/windows/fs_control.h"
#include "platform/windows/handle.h"
#include "platform/windows/text_wide.h"
#include "platform/windows/win_error.h"

namespace platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE handleOf(const FileHandle& f) { return reinterpret_cast<HANDLE>(f.get()); }
FileHandle fileOf(HANDLE h) { return FileHandle(reinterpret_cast<FileHandle::Native>(h)); }

// A regular file on a disk: not a folder, not a device or a pipe (\\.\ names reach those).
bool isRegular(HANDLE h) {
    if (GetFileType(h) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileInformationByHandle(h, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

win::Handle openFile(const std::string& nativePath, DWORD access, DWORD disposition) {
    if (nativePath.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return {};
    }
    return win::Handle(CreateFileW(win::systemPath(nativePath).c_str(), access, kShareAll, nullptr, disposition,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Writes or reads at an offset of a handle opened for synchronous use.
OVERLAPPED at(int64_t offset) {
    OVERLAPPED o{};
    o.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xffffffffu);
    o.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    return o;
}

// The open handle when it is a regular file; invalid_argument for anything else.
Result<FileHandle> keepRegular(win::Handle h) {
    if (!h) return win::lastWinError();
    if (!isRegular(h.get())) return std::errc::invalid_argument;
    return fileOf(h.release());
}

}  // namespace

Result<FileHandle> openForWrite(const NativePath& path) {
    return keepRegular(openFile(path.text(), GENERIC_WRITE, OPEN_EXISTING));
}

Result<FileHandle> createEmpty(const NativePath& path) {
    // Opened first and emptied only once it is known to be a regular file.
    auto f = keepRegular(openFile(path.text(), GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS));
    if (f && !SetEndOfFile(handleOf(*f))) return win::lastWinError();
    return f;
}

Result<FileHandle> createSparse(const NativePath& path) {
    auto f = createEmpty(path);
    // Marked before it is given its length. A volume without sparse files (FAT32, exFAT) refuses
    // the mark: the file is then an ordinary one, written as before.
    if (f) win::setSparse(handleOf(*f));
    return f;
}

Status createNewFile(const NativePath& path) {
    win::Handle h = openFile(path.text(), GENERIC_WRITE, CREATE_NEW);
    return win::winStatus(static_cast<bool>(h));
}

Status setFileLength(const FileHandle& f, int64_t length) {
    FILE_END_OF_FILE_INFO eof{};
    eof.EndOfFile.QuadPart = length;
    return win::winStatus(SetFileInformationByHandle(handleOf(f), FileEndOfFileInfo, &eof, sizeof eof));
}

Status writeAt(const FileHandle& f, const char* data, size_t n, int64_t offset) {
    while (n > 0) {
        DWORD step = static_cast<DWORD>(std::min<size_t>(n, 1u << 30)), written = 0;
        OVERLAPPED o = at(offset);
        if (!WriteFile(handleOf(f), data, step, &written, &o)) return win::lastWinError();
        if (written == 0) return std::errc::io_error;
        data += written;
        n -= written;
        offset += written;
    }
    return {};
}

void FileHandle::closeNative(Native native) { CloseHandle(reinterpret_cast<HANDLE>(native)); }

Result<int64_t> fileSize(const NativePath& path) {
    WIN32_FILE_ATTRIBUTE_DATA a{};
    if (path.empty()) return std::errc::no_such_file_or_directory;
    if (!GetFileAttributesExW(win::systemPath(path.text()).c_str(), GetFileExInfoStandard, &a))
        return win::lastWinError();
    if (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::errc::invalid_argument;
    return static_cast<int64_t>((static_cast<uint64_t>(a.nFileSizeHigh) << 32) | a.nFileSizeLow);
}

Result<OpenedFile> openRegularForRead(const NativePath& path) {
    const std::string& text = path.text();
    if (text.empty() || text.find('\0') != std::string::npos) return std::errc::no_such_file_or_directory;
    win::Handle h = openFile(text, GENERIC_READ, OPEN_EXISTING);
    if (!h) {
        DWORD e = GetLastError();
        // A folder refuses a plain open: it exists but is no regular file.
        DWORD a = GetFileAttributesW(win::systemPath(text).c_str());
        if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) return std::errc::is_a_directory;
        return win::errorOf(e);
    }
    LARGE_INTEGER len{};
    if (!isRegular(h.get())) return std::errc::invalid_argument;
    if (!GetFileSizeEx(h.get(), &len)) return win::lastWinError();
    return OpenedFile{fileOf(h.release()), len.QuadPart};
}

Result<int64_t> readAt(const FileHandle& f, char* data, size_t n, int64_t offset) {
    DWORD step = static_cast<DWORD>(std::min<size_t>(n, 1u << 30)), got = 0;
    OVERLAPPED o = at(offset);
    if (ReadFile(handleOf(f), data, step, &got, &o)) return int64_t{got};
    DWORD e = GetLastError();
    if (e == ERROR_HANDLE_EOF) return int64_t{0};
    return win::errorOf(e);
}

}  // namespace platform
