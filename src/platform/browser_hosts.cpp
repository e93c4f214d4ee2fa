#include "platform/browser_hosts.h"

#include "platform/atomic_file.h"
#include "platform/file_io.h"
#include "platform/tree.h"

namespace platform {

Status registerBrowserHost(const BrowserHostPlace& place, const std::string& manifestJson) {
    auto had = readWholeFile(place.manifest, 1 << 20);
    if (!had || *had != manifestJson) {
        std::string folder = place.manifest.text().substr(0, place.manifest.text().find_last_of("/\\"));
        if (auto made = createFolders(NativePath::fromSystem(folder)); !made) return made;
        if (auto written = writeFileAtomic(place.manifest, manifestJson); !written) return written;
    }
    return pointBrowserKey(place);
}

}  // namespace platform
