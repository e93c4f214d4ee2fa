// A socket handle is duplicated through its protocol information: WSADuplicateSocketW describes
// the socket for a process (here this one), and WSASocketW with FROM_PROTOCOL_INFO makes a second
// handle of the same socket from that description.
#include "platform/socket_share.h"

#include <winsock2.h>
#include <windows.h>

namespace platform {
namespace {

// Not in every mingw-w64 header: a handle no child process inherits (Windows 7 SP1 and later).
#ifndef WSA_FLAG_NO_HANDLE_INHERIT
constexpr DWORD WSA_FLAG_NO_HANDLE_INHERIT = 0x80;
#endif

}  // namespace

intptr_t duplicateSocket(intptr_t socket) {
    WSAPROTOCOL_INFOW info{};
    if (WSADuplicateSocketW(static_cast<SOCKET>(socket), GetCurrentProcessId(), &info) != 0) return -1;
    // Overlapped, as every socket the event loops use.
    SOCKET copy = WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &info, 0,
                             WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (copy == INVALID_SOCKET && WSAGetLastError() == WSAEINVAL) {
        // A system without the flag: the handle is made non-inheritable afterwards.
        copy = WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &info, 0, WSA_FLAG_OVERLAPPED);
        if (copy != INVALID_SOCKET && !SetHandleInformation(reinterpret_cast<HANDLE>(copy), HANDLE_FLAG_INHERIT, 0)) {
            closesocket(copy);
            return -1;
        }
    }
    if (copy == INVALID_SOCKET) return -1;
    return static_cast<intptr_t>(copy);
}

void closeSocket(intptr_t socket) { closesocket(static_cast<SOCKET>(socket)); }

}  // namespace platform
