#pragma once
// The one crossing between the UTF-8 native paths the code keeps in std::string and
// std::filesystem::path. A path built from a narrow string is read in the system's narrow
// encoding, which on Windows is the ANSI code page, not UTF-8: build and read them only here.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

inline std::filesystem::path fsPath(std::string_view nativeUtf8) {
    return std::filesystem::path(
        std::u8string_view(reinterpret_cast<const char8_t*>(nativeUtf8.data()), nativeUtf8.size()));
}

inline std::string utf8Of(const std::filesystem::path& p) {
    std::u8string s = p.u8string();
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

}  // namespace platform
