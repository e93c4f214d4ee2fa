#include "platform/send_file.h"

#include <winsock2.h>
#include <mswsock.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace platform {
namespace {

HANDLE handleOf(const FileHandle& f) { return reinterpret_cast<HANDLE>(f.get()); }

// The largest count one TransmitFile call takes.
constexpr int64_t kTransmitMax = 0x7ffffffe;

// TransmitFile of one stretch at an offset, waited for. The event's low bit keeps the completion
// away from an I/O completion port the socket may be bound to (Asio's): only this call sees it.
bool transmit(SOCKET s, HANDLE file, int64_t offset, DWORD count) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!event) return false;
    OVERLAPPED ov{};
    ov.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xffffffffu);
    ov.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    ov.hEvent = reinterpret_cast<HANDLE>(reinterpret_cast<uintptr_t>(event) | 1);
    BOOL ok = TransmitFile(s, file, count, 0, &ov, nullptr, 0);
    DWORD sent = 0, flags = 0;
    if (!ok && WSAGetLastError() == WSA_IO_PENDING) ok = WSAGetOverlappedResult(s, &ov, &sent, TRUE, &flags);
    else if (ok) ok = WSAGetOverlappedResult(s, &ov, &sent, TRUE, &flags);
    CloseHandle(event);
    return ok && sent == count;
}

// Reads a stretch at an offset; the count read, 0 at the end, -1 on failure.
int64_t readSome(HANDLE file, char* buf, size_t n, int64_t offset) {
    OVERLAPPED ov{};
    ov.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xffffffffu);
    ov.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    DWORD got = 0;
    if (ReadFile(file, buf, static_cast<DWORD>(n), &got, &ov)) return got;
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

}  // namespace

bool sendFileRange(intptr_t socket, const FileHandle& file, int64_t offset, int64_t count) {
    if (count < 0 || offset < 0) return false;
    // TransmitFile stops early at the end of a file without saying so: a file shorter than the
    // range must fail, not leave the peer waiting for the rest.
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handleOf(file), &size) || size.QuadPart < offset + count) return false;
    SOCKET s = static_cast<SOCKET>(socket);
    while (count > 0) {
        DWORD step = static_cast<DWORD>(std::min(count, kTransmitMax));
        if (!transmit(s, handleOf(file), offset, step)) return false;
        offset += step;
        count -= step;
    }
    return true;
}

namespace {

// Waits until the socket takes bytes again; false when it failed or `timeoutMs` went by first.
bool waitWritable(SOCKET s, int timeoutMs) {
    WSAPOLLFD p{};
    p.fd = s;
    p.events = POLLWRNORM;
    int r = WSAPoll(&p, 1, timeoutMs);
    return r > 0 && (p.revents & POLLWRNORM) && !(p.revents & (POLLERR | POLLHUP | POLLNVAL));
}

}  // namespace

bool sendHeadAndFile(intptr_t socket, std::string_view head, const FileHandle& file, int64_t offset, int64_t count,
                     std::chrono::milliseconds stall) {
    SOCKET s = static_cast<SOCKET>(socket);
    const int timeoutMs = static_cast<int>(std::clamp<int64_t>(stall.count(), 0, INT32_MAX));
    for (size_t sent = 0; sent < head.size();) {
        int chunk = static_cast<int>(std::min<size_t>(head.size() - sent, 1 << 20));
        int w = ::send(s, head.data() + sent, chunk, 0);
        if (w == SOCKET_ERROR) {
            if (WSAGetLastError() == WSAEWOULDBLOCK && waitWritable(s, timeoutMs)) continue;
            return false;
        }
        sent += static_cast<size_t>(w);
    }
    if (!file || count == 0) return true;
    while (count > 0) {
        SendStep step = sendFileSome(socket, file, offset, count, count);
        offset += step.sent;
        count -= step.sent;
        if (step.failed) return false;
        if (step.blocked && !waitWritable(s, timeoutMs)) return false;
    }
    return true;
}

// A non-blocking socket takes what fits in its buffer: read and sent through a buffer, so that
// what the socket refuses is simply read again next time.
SendStep sendFileSome(intptr_t socket, const FileHandle& file, int64_t offset, int64_t count, int64_t limit) {
    SOCKET s = static_cast<SOCKET>(socket);
    SendStep step;
    const int64_t want = std::min(count, limit);
    std::vector<char> buf(static_cast<size_t>(std::clamp<int64_t>(want, 1, 256 * 1024)));
    while (step.sent < want) {
        int64_t n = readSome(handleOf(file), buf.data(), static_cast<size_t>(std::min<int64_t>(want - step.sent, buf.size())),
                             offset + step.sent);
        if (n <= 0) {  // failed, or the file is shorter than it was
            step.failed = true;
            break;
        }
        int w = ::send(s, buf.data(), static_cast<int>(n), 0);
        if (w == SOCKET_ERROR) {
            if (WSAGetLastError() == WSAEWOULDBLOCK) step.blocked = true;
            else step.failed = true;
            break;
        }
        step.sent += w;
        if (w < n) {
            step.blocked = true;
            break;
        }
    }
    return step;
}

}  // namespace platform
