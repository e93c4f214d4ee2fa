#include "platform/file_io.h"

#include <windows.h>

#include "platform/windows/handle.h"
#include "platform/windows/text_wide.h"
#include "platform/windows/win_error.h"

namespace platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE handleOf(FileHandle f) { return reinterpret_cast<HANDLE>(f); }
FileHandle fileOf(HANDLE h) { return reinterpret_cast<FileHandle>(h); }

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

}  // namespace

FileHandle openForWrite(const std::string& nativePath) {
    win::Handle h = openFile(nativePath, GENERIC_WRITE, OPEN_EXISTING);
    return h && isRegular(h.get()) ? fileOf(h.release()) : kNoFile;
}

FileHandle createEmpty(const std::string& nativePath) {
    // Opened first and emptied only once it is known to be a regular file.
    win::Handle h = openFile(nativePath, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
    if (!h || !isRegular(h.get()) || !SetEndOfFile(h.get())) return kNoFile;
    return fileOf(h.release());
}

Status createNewFile(const NativePath& path) {
    win::Handle h = openFile(path.text(), GENERIC_WRITE, CREATE_NEW);
    return win::winStatus(static_cast<bool>(h));
}

bool setFileLength(FileHandle f, int64_t length) {
    FILE_END_OF_FILE_INFO eof{};
    eof.EndOfFile.QuadPart = length;
    return SetFileInformationByHandle(handleOf(f), FileEndOfFileInfo, &eof, sizeof eof);
}

bool writeAt(FileHandle f, const char* data, size_t n, int64_t offset) {
    while (n > 0) {
        DWORD step = static_cast<DWORD>(std::min<size_t>(n, 1u << 30)), written = 0;
        OVERLAPPED o = at(offset);
        if (!WriteFile(handleOf(f), data, step, &written, &o) || written == 0) return false;
        data += written;
        n -= written;
        offset += written;
    }
    return true;
}

void closeFile(FileHandle f) {
    if (f != kNoFile) CloseHandle(handleOf(f));
}

int64_t fileSize(const std::string& nativePath) {
    WIN32_FILE_ATTRIBUTE_DATA a{};
    if (nativePath.empty() || !GetFileAttributesExW(win::systemPath(nativePath).c_str(), GetFileExInfoStandard, &a))
        return -1;
    if (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
    return static_cast<int64_t>((static_cast<uint64_t>(a.nFileSizeHigh) << 32) | a.nFileSizeLow);
}

FileHandle openRegularForRead(const std::string& nativePath, int64_t& size, int* error) {
    win::Handle h = openFile(nativePath, GENERIC_READ, OPEN_EXISTING);
    if (!h) {
        DWORD e = GetLastError();
        // A folder refuses a plain open: it exists but is no regular file.
        DWORD a = GetFileAttributesW(win::systemPath(nativePath).c_str());
        bool folder = a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
        if (error) *error = folder ? 0 : win::errorOf(e).value();
        return kNoFile;
    }
    LARGE_INTEGER len{};
    if (!isRegular(h.get()) || !GetFileSizeEx(h.get(), &len)) {
        if (error) *error = 0;
        return kNoFile;
    }
    size = len.QuadPart;
    return fileOf(h.release());
}

int64_t readAt(FileHandle f, char* data, size_t n, int64_t offset) {
    DWORD step = static_cast<DWORD>(std::min<size_t>(n, 1u << 30)), got = 0;
    OVERLAPPED o = at(offset);
    if (ReadFile(handleOf(f), data, step, &got, &o)) return got;
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

std::optional<std::string> readWholeFile(const std::string& nativePath, int64_t maxBytes) {
    int64_t size = 0;
    FileHandle f = openRegularForRead(nativePath, size);
    if (f == kNoFile) return std::nullopt;
    std::optional<std::string> out;
    if (size <= maxBytes) {
        // Read until the end, growing past the size seen at open up to one byte beyond the limit,
        // which tells a file that grew too large meanwhile.
        std::string buf(static_cast<size_t>(std::min(size, maxBytes) + 1), '\0');
        int64_t got = 0, n = 0;
        while ((n = readAt(f, buf.data() + got, buf.size() - static_cast<size_t>(got), got)) > 0) {
            got += n;
            if (got > maxBytes) break;
            if (got == static_cast<int64_t>(buf.size()))
                buf.resize(static_cast<size_t>(std::min<int64_t>(maxBytes + 1, got * 2)));
        }
        if (n == 0 && got <= maxBytes) {
            buf.resize(static_cast<size_t>(got));
            out = std::move(buf);
        }
    }
    closeFile(f);
    return out;
}

std::string readFileHead(const std::string& nativePath, size_t n) {
    int64_t size = 0;
    FileHandle f = openRegularForRead(nativePath, size);
    if (f == kNoFile) return "";
    std::string buf(n, '\0');
    int64_t got = readAt(f, buf.data(), n, 0);
    closeFile(f);
    buf.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return buf;
}

}  // namespace platform
