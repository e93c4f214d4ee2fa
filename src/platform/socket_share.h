#pragma once
// A second handle of a listening socket, so that two event loops can each accept from it.
#include <cstdint>

namespace platform {

// A new handle of the same socket (closed by whoever takes it); -1 when none can be made.
intptr_t duplicateSocket(intptr_t socket);
// Closes a handle that duplicateSocket made and nobody took.
void closeSocket(intptr_t socket);

}  // namespace platform
