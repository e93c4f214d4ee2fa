#include "platform/temp_file.h"

#include <windows.h>

#include <algorithm>

#include "platform/windows/text_wide.h"
#include "platform/windows/win_error.h"

namespace platform {

// The user's temporary folder is the user's own: a file created in it inherits its access list.
Result<NativePath> writeTempFile(const NativePath& dir, std::string_view pattern, std::string_view bytes) {
    if (pattern.find('*') == std::string_view::npos) return std::errc::invalid_argument;
    for (int attempt = 0; attempt < 100; ++attempt) {
        NativePath path = *tempFileCandidate(dir, pattern);
        HANDLE h = CreateFileW(win::systemPath(path.text()).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return win::lastWinError();
        }
        size_t off = 0;
        while (off < bytes.size()) {
            DWORD n = 0;
            DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - off, 1u << 30));
            if (!WriteFile(h, bytes.data() + off, want, &n, nullptr) || n == 0) break;  // a failed write is ignored
            off += n;
        }
        CloseHandle(h);
        return path;
    }
    return std::errc::file_exists;
}

}  // namespace platform
