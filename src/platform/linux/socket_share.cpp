#include "platform/socket_share.h"

#include <fcntl.h>

namespace platform {

intptr_t duplicateSocket(intptr_t socket) { return ::fcntl(static_cast<int>(socket), F_DUPFD_CLOEXEC, 0); }

}  // namespace platform
