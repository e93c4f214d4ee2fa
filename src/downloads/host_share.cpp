#include "downloads/host_share.h"

#include <algorithm>

HostShare::HostShare(Downloads& dl, std::string host, size_t wanted, const std::function<bool()>& stop)
    : dl_(dl), host_(std::move(host)) {
    for (;;) {
        {
            util::MutexLock lk(dl_.dlMu);
            int used = dl_.hostConnections[host_];
            int most = std::max(1, dl_.mostPerHost);
            if (used < most) {
                granted = std::min(wanted, static_cast<size_t>(most - used));
                dl_.hostConnections[host_] = used + static_cast<int>(granted);
                return;
            }
            dl_.hostFreed.wait_for(lk, dl_.tuning.stopPoll);
        }
        if (stop()) return;
    }
}

HostShare::~HostShare() {
    if (granted == 0) return;
    util::MutexLock lk(dl_.dlMu);
    auto it = dl_.hostConnections.find(host_);
    if (it != dl_.hostConnections.end() && (it->second -= static_cast<int>(granted)) <= 0)
        dl_.hostConnections.erase(it);
    dl_.hostFreed.notify_all();
}
