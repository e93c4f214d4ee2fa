#pragma once
// Streaming a file to a network connection without copying it through this process.
#include <cstdint>
#include <string>

#include "platform/file_io.h"

namespace platform {

// Writes exactly `count` bytes of the file, from `offset`, to a connected socket. False when the
// peer went away, the file ended early or reading failed; a closed peer never raises SIGPIPE.
bool sendFileRange(intptr_t socket, FileHandle file, int64_t offset, int64_t count);

}  // namespace platform
