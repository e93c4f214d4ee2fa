#include "platform/windows/text_wide.h"

#include <windows.h>

#include <algorithm>

#include "platform/paths.h"

namespace platform::win {

std::wstring widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string narrow(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n, nullptr, nullptr);
    return out;
}

bool isWellFormedUtf8(std::string_view text) {
    return text.empty() ||
           MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0) > 0;
}

std::wstring systemPath(std::string_view nativePath) {
    std::wstring w = widen(nativePath);
    std::replace(w.begin(), w.end(), L'/', L'\\');
    // Below the limit of CreateDirectoryW (MAX_PATH less room for an 8.3 name), as Windows takes it.
    constexpr size_t kShortLimit = MAX_PATH - 12;
    if (w.size() < kShortLimit || w.starts_with(L"\\\\?\\") || !isAbsoluteNative(nativePath)) return w;
    std::wstring clean = widen(cleanPath(nativePath));
    if (clean.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + clean.substr(2);
    return L"\\\\?\\" + clean;
}

}  // namespace platform::win
