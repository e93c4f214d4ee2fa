// The mark is the file's "Zone.Identifier" alternate data stream, written directly as the shell's
// attachment services would write it.
#include "platform/origin_mark.h"

#include <windows.h>

#include "platform/windows/handle.h"
#include "platform/windows/text_wide.h"
#include "platform/windows/win_error.h"

namespace platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kMarkLimit = 64 * 1024;

std::wstring streamOf(const NativePath& file) { return win::systemPath(file.text()) + L":Zone.Identifier"; }

// Opening a stream of a missing name would create the file: only an existing file is marked.
Result<DWORD> fileAttributes(const NativePath& file) {
    DWORD a = GetFileAttributesW(win::systemPath(file.text()).c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return win::lastWinError();
    if (a & FILE_ATTRIBUTE_DIRECTORY) return std::errc::is_a_directory;
    return a;
}

Status writeStream(const NativePath& file, const std::string& text) {
    win::Handle h(CreateFileW(streamOf(file).c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) return win::lastWinError();
    DWORD written = 0;
    if (!WriteFile(h.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) return win::lastWinError();
    return written == text.size() ? Status() : Status(std::errc::io_error);
}

}  // namespace

std::optional<OriginMark> readOriginMark(const NativePath& file) {
    if (file.empty() || !fileAttributes(file)) return std::nullopt;
    win::Handle h(CreateFileW(streamOf(file).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) return std::nullopt;
    std::string text(kMarkLimit, '\0');
    DWORD got = 0;
    if (!ReadFile(h.get(), text.data(), kMarkLimit, &got, nullptr)) return std::nullopt;
    text.resize(got);
    return parseZoneIdentifier(text);
}

Status putOriginMark(const NativePath& file, const OriginMark& mark) {
    if (file.empty()) return std::errc::no_such_file_or_directory;
    auto attributes = fileAttributes(file);
    if (!attributes) return attributes.error();
    const std::string text = zoneIdentifierText(mark);
    Status s = writeStream(file, text);
    // A read-only file refuses a new stream: it is made writable for the mark and read-only again
    // (an extracted entry stored read-only, say).
    if (s || !(*attributes & FILE_ATTRIBUTE_READONLY)) return s;
    std::wstring path = win::systemPath(file.text());
    if (!SetFileAttributesW(path.c_str(), *attributes & ~FILE_ATTRIBUTE_READONLY)) return s;
    s = writeStream(file, text);
    SetFileAttributesW(path.c_str(), *attributes);
    return s;
}

}  // namespace platform
