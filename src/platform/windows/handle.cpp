#include "platform/windows/handle.h"

#include "platform/windows/text_wide.h"

namespace platform::win {

Handle openForStatus(std::string_view nativePath, bool followLinks) {
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    return Handle(CreateFileW(systemPath(nativePath).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, flags,
                              nullptr));
}

int64_t unixSeconds(const FILETIME& t) {
    // 100 ns steps since 1601-01-01; 11644473600 s lie between 1601 and 1970.
    int64_t ticks = static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
    constexpr int64_t kPerSecond = 10000000, kEpochGap = 11644473600LL;
    int64_t s = ticks / kPerSecond;
    return s - kEpochGap;
}

}  // namespace platform::win
