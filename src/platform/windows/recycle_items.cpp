#include "platform/windows/recycle_items.h"

#include "platform/windows/text_wide.h"
#include "platform/windows/win_error.h"

namespace platform::win {
namespace {

// The literal form of an absolute path for the file system's own calls.
std::wstring literal(const std::wstring& full) { return full.size() >= MAX_PATH - 12 ? L"\\\\?\\" + full : full; }

Result<std::wstring> absolutePath(const NativePath& path) {
    const std::string& text = path.text();
    if (text.empty() || text.find('\0') != std::string::npos) return std::errc::invalid_argument;
    std::wstring given = widen(text);
    if (given.starts_with(L"\\\\?\\") && !given.starts_with(L"\\\\?\\UNC\\")) given.erase(0, 4);
    std::wstring full(MAX_PATH, L'\0');
    DWORD n = GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n >= full.size()) {
        full.resize(n);
        n = GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    if (n == 0 || n >= full.size()) return lastWinError();
    full.resize(n);
    while (full.size() > 3 && full.back() == L'\\') full.pop_back();  // the item, not "its contents"
    return full;
}

// The 8.3 form of a folder, "" when the volume keeps none.
std::wstring shortFolder(const std::wstring& folder) {
    const std::wstring asked = L"\\\\?\\" + folder;
    std::wstring buf(asked.size() + 1, L'\0');
    DWORD n = GetShortPathNameW(asked.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
    if (n >= buf.size()) {
        buf.resize(n);
        n = GetShortPathNameW(asked.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
    }
    if (n == 0 || n >= buf.size()) return L"";
    buf.resize(n);
    return buf.starts_with(L"\\\\?\\") ? buf.substr(4) : buf;
}

}  // namespace

std::vector<Status> recycleItems(const std::vector<NativePath>& paths, const RecycleRun& run) {
    std::vector<Status> out(paths.size());
    std::vector<std::wstring> handed, literals;
    std::vector<size_t> at;
    for (size_t i = 0; i < paths.size(); ++i) {
        auto full = absolutePath(paths[i]);
        if (!full) {
            out[i] = full.error();
            continue;
        }
        if (GetFileAttributesW(literal(*full).c_str()) == INVALID_FILE_ATTRIBUTES) {
            out[i] = lastWinError();
            continue;
        }
        auto form = shellPathForm(*full, shortFolder);
        if (!form) {
            out[i] = std::errc::filename_too_long;
            continue;
        }
        handed.push_back(*form);
        literals.push_back(literal(*full));
        at.push_back(i);
    }
    if (handed.empty()) return out;
    const std::vector<Recycled> done = recycleInRuns(handed, run);
    for (size_t k = 0; k < at.size(); ++k) {
        const bool gone = GetFileAttributesW(literals[k].c_str()) == INVALID_FILE_ATTRIBUTES;
        switch (done[k]) {
        case Recycled::Yes: out[at[k]] = gone ? Status() : Status(std::errc::io_error); break;
        case Recycled::Refused: out[at[k]] = std::errc::not_supported; break;
        default: out[at[k]] = std::errc::io_error; break;
        }
    }
    return out;
}

}  // namespace platform::win
