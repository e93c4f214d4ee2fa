#pragma once
// Streaming a file to a network connection without copying it through this process.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_io.h"

namespace platform {

// Writes exactly `count` bytes of the file, from `offset`, to a connected socket. False when the
// peer went away, the file ended early or reading failed; a closed peer never raises SIGPIPE.
bool sendFileRange(intptr_t socket, const FileHandle& file, int64_t offset, int64_t count);

// Writes `head`, then (unless `file` is none) exactly `count` bytes of the file from `offset`,
// to a connected non-blocking socket. False as sendFileRange, and when the peer takes nothing for
// `stall` (a reader that stopped reading is given up on).
bool sendHeadAndFile(intptr_t socket, std::string_view head, const FileHandle& file, int64_t offset, int64_t count,
                     std::chrono::milliseconds stall);

// One step of sending a file range to a non-blocking socket: as many bytes as the socket takes
// now, at most `limit`. Meant for threads that serve sockets: a closed peer never raises SIGPIPE,
// and on Linux the calling thread keeps SIGPIPE held back from its first call on.
struct SendStep {
    int64_t sent = 0;      // bytes that went out
    bool blocked = false;  // the socket's buffer is full: wait until it is writable again
    bool failed = false;   // the peer went away, the file ended early or reading failed
};
SendStep sendFileSome(intptr_t socket, const FileHandle& file, int64_t offset, int64_t count, int64_t limit);

}  // namespace platform
