#include "platform/user_folders.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/paths.h"
#include "platform/windows/text_wide.h"

namespace platform {
namespace {

const KNOWNFOLDERID* knownFolder(int csidl) {
    switch (csidl) {
        case 16: return &FOLDERID_Desktop;
        case 5: return &FOLDERID_Documents;
        case 39: return &FOLDERID_Pictures;
        case 14: return &FOLDERID_Videos;
        case 13: return &FOLDERID_Music;
        default: return nullptr;
    }
}

}  // namespace

// KF_FLAG_DONT_VERIFY: a folder the user moved or removed is still named, as the shell knows it.
std::string shellFolderPath(int csidl) {
    const KNOWNFOLDERID* id = knownFolder(csidl);
    if (!id) return "";
    wchar_t* path = nullptr;
    std::string out;
    if (SUCCEEDED(SHGetKnownFolderPath(*id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path) out = win::narrow(path);
    CoTaskMemFree(path);
    return out.empty() ? "" : toWindows(out);
}

}  // namespace platform
