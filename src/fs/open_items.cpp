#include "fs/open_items.h"

#include "fs/path_parts.h"
#include "platform/item_status.h"
#include "platform/paths.h"
#include "platform/shell.h"
#include "settings/quick_access.h"
#include "util/notices.h"

namespace {

bool isShellLocation(const std::string& path) { return path.size() > 6 && path.compare(0, 6, "shell:") == 0; }

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

}  // namespace

// The hand-off reports nothing: the system tells the user itself when no application takes the item.
constexpr const char* kSystemTells = "the system tells the user itself when no application takes the item";

void shellOpen(const std::string& path) {
    if (isShellLocation(path)) {
        if (equalsIgnoringAsciiCase(path, "shell:RecycleBinFolder"))
            platform::ignoreFailure(platform::openTrashView(), kSystemTells);
        return;
    }
    if (auto native = platform::toNativePath(path)) platform::ignoreFailure(platform::openDefault(*native), kSystemTells);
}

void openFile(Settings& s, const util::Emitter& e, const std::string& path) {
    auto native = platform::toNativePath(path);
    if (!native || !platform::itemExists(*native, platform::FollowLinks::Yes)) {
        util::tell(e, util::Notice::FileNotFound);
        emitFrequent(s, e);  // the banner may have offered it: it moves on to a file that is there
        return;
    }
    shellOpen(path);
    updateFrequent(s, e, path);
}
