#pragma once
#include <cstddef>

namespace platform {

// Hint that a large, freshly allocated buffer is about to be filled front to back: the system may
// back it with large pages, so that filling it takes a few page faults instead of one per 4 KiB.
// Only a hint; the buffer's content and ownership are untouched.
void adviseLargeBuffer(void* data, size_t bytes);

// Hands memory that the program has freed, but the allocator still holds, back to the system: after
// a burst of many small allocations that are gone again, before a large one.
void releaseFreedMemory();

}  // namespace platform
