#include "platform/windows/recycle_record.h"

#include <cwctype>

namespace platform::win {
namespace {

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// An element Windows would read as "." or "..", or none at all.
bool noName(const std::wstring& element) { return element.find_first_not_of(L". ") == std::wstring::npos; }

}  // namespace

bool recordedOriginFits(const std::wstring& path, wchar_t drive) {
    if (path.size() < 4 || !std::iswalpha(path[0]) || path[1] != L':' || path[2] != L'\\') return false;
    if (std::towupper(path[0]) != std::towupper(drive)) return false;
    if (path.find(L':', 2) != std::wstring::npos) return false;
    std::wstring element;
    for (size_t i = 3; i <= path.size(); ++i) {
        if (i == path.size() || isSeparator(path[i])) {
            if (noName(element)) return false;
            element.clear();
        } else if (path[i] < 0x20) {
            return false;
        } else {
            element.push_back(path[i]);
        }
    }
    return true;
}

std::wstring recordedName(const std::wstring& path) {
    size_t cut = path.size();
    while (cut > 0 && !isSeparator(path[cut - 1]) && path[cut - 1] != L':') --cut;
    std::wstring name = path.substr(cut);
    return noName(name) ? L"" : name;
}

}  // namespace platform::win
