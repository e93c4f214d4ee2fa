#pragma once
// The last step of an atomic save: renaming the finished temporary file over the target. A search
// indexer or a virus scanner that opens the target for a moment makes that rename fail with a
// sharing, lock or access error; such a failure is tried again a bounded number of times, with
// growing pauses of about one second in all.
#include <windows.h>

#include <functional>
#include <string>

#include "platform/result.h"

namespace platform::win {

constexpr int kMoveTries = 10;

// True for an error that another program holding the file for a moment gives.
bool isTransientMoveError(DWORD error);

// The pause after the `failedTries`-th failed try, in milliseconds.
DWORD movePauseMs(int failedTries);

// MoveFileExW(from, to, flags), tried again after a transient failure.
Status moveReplacing(const std::wstring& from, const std::wstring& to, DWORD flags);

// For tests: called on the saving thread after every failed try with the try's number (1 for the
// first) and its error; an empty function ends the observing.
void observeMoveFailures(std::function<void(int, DWORD)> observer);

}  // namespace platform::win
