#include "platform/socket_share.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

intptr_t duplicateSocket(intptr_t socket) { return ::fcntl(static_cast<int>(socket), F_DUPFD_CLOEXEC, 0); }

void closeSocket(intptr_t socket) { ::close(static_cast<int>(socket)); }

}  // namespace platform
