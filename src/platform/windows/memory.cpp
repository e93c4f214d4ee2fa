#include "platform/memory.h"

#include <windows.h>

namespace platform {

// Large pages on Windows need a privilege a desktop program does not hold: the hint is dropped.
void adviseLargeBuffer(void*, size_t) {}

// The C runtime allocates from the process heap: compacting it returns its free pages.
void releaseFreedMemory() { HeapCompact(GetProcessHeap(), 0); }

}  // namespace platform
