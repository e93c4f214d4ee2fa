#include "platform/windows/atomic_move.h"

#include <algorithm>

#include "platform/windows/win_error.h"

namespace platform::win {
namespace {

thread_local std::function<void(int, DWORD)> moveObserver;

}  // namespace

bool isTransientMoveError(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

DWORD movePauseMs(int failedTries) {
    // 10, 20, 40, 80, 160, then 200 ms: 1.1 s over the nine pauses of ten tries.
    const int doubling = std::clamp(failedTries - 1, 0, 5);
    return std::min<DWORD>(10u << doubling, 200);
}

Status moveReplacing(const std::wstring& from, const std::wstring& to, DWORD flags) {
    for (int tried = 1;; ++tried) {
        if (MoveFileExW(from.c_str(), to.c_str(), flags)) return {};
        const DWORD error = GetLastError();
        if (moveObserver) moveObserver(tried, error);
        if (!isTransientMoveError(error) || tried == kMoveTries) return errorOf(error);
        Sleep(movePauseMs(tried));
    }
}

void observeMoveFailures(std::function<void(int, DWORD)> observer) { moveObserver = std::move(observer); }

}  // namespace platform::win
