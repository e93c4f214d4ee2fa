#include "platform/graphics.h"

#include <dirent.h>

#include <cstring>

namespace platform {

// A GPU shows up as a DRM render node, /dev/dri/renderD128 and on.
bool hasRenderDevice() {
    DIR* d = opendir("/dev/dri");
    if (!d) return false;
    bool found = false;
    while (dirent* e = readdir(d)) {
        if (std::strncmp(e->d_name, "renderD", 7) == 0) {
            found = true;
            break;
        }
    }
    closedir(d);
    return found;
}

}  // namespace platform
