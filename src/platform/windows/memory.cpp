#include "platform/memory.h"

#include <malloc.h>
#include <windows.h>

namespace platform {

// Large pages on Windows need a privilege a desktop program does not hold: the hint is dropped.
void adviseLargeBuffer(void*, size_t) {}

void releaseFreedMemory() {
    _heapmin();
    HeapCompact(GetProcessHeap(), 0);
}

}  // namespace platform
