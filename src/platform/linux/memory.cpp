#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>

namespace platform {

void adviseLargeBuffer(void* data, size_t bytes) {
    constexpr uintptr_t kHuge = 2u << 20;
    auto start = reinterpret_cast<uintptr_t>(data);
    auto begin = (start + kHuge - 1) & ~(kHuge - 1);
    auto end = (start + bytes) & ~(kHuge - 1);
    if (end > begin) madvise(static_cast<char*>(data) + (begin - start), end - begin, MADV_HUGEPAGE);
}

void releaseFreedMemory() { malloc_trim(0); }

}  // namespace platform
