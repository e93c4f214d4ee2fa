#include "fs/item_edits.h"

#include "fs/item_names.h"
#include "fs/path_parts.h"
#include "fs/protected_paths.h"
#include "platform/copy.h"
#include "platform/file_io.h"
#include "platform/item_status.h"
#include "platform/paths.h"
#include "platform/tree.h"
#include "util/notices.h"

namespace {

bool exists(const platform::NativePath& native) { return platform::itemExists(native, platform::FollowLinks::Yes); }

}  // namespace

RenameOutcome renameItem(const std::string& path, const std::string& newName, const util::Emitter& e,
                         const Relist& relist) {
    if (!isValidItemName(newName)) return RenameOutcome::Invalid;
    if (isProtectedFolder(path)) {
        util::tell(e, util::Notice::ProtectedFromRename, {path});
        return RenameOutcome::Refused;
    }
    const std::string folder = parentFolder(path);
    auto from = platform::toNativePath(path), to = platform::toNativePath(platform::joinPath(folder, newName));
    if (!from || !to) return RenameOutcome::Failed;
    if (*from == *to) return exists(*from) ? RenameOutcome::Renamed : RenameOutcome::Failed;
    const platform::Status done = platform::renameNoReplace(*from, *to);
    if (done.error() == std::errc::file_exists || done.error() == std::errc::directory_not_empty)
        return RenameOutcome::Taken;
    if (!done) return RenameOutcome::Failed;
    relist(folder);
    return RenameOutcome::Renamed;
}

void renameFile(const std::string& path, const std::string& newName, const util::Emitter& e, const Relist& relist) {
    renameItem(path, newName, e, relist);
}

const char* renameOutcomeText(RenameOutcome outcome) {
    switch (outcome) {
        case RenameOutcome::Renamed: return "ok";
        case RenameOutcome::Taken: return "taken";
        case RenameOutcome::Invalid: return "invalid";
        case RenameOutcome::Refused: return "refused";
        case RenameOutcome::Failed: break;
    }
    return "failed";
}

bool createFolderCheck(const std::string& parent, const std::string& name, const Relist& relist) {
    if (!isValidItemName(name)) return false;
    auto native = platform::toNativePath(platform::joinPath(parent, name));
    if (!native || exists(*native)) return false;
    if (!platform::createFolders(*native)) return false;
    relist(parent);
    return true;
}

bool createFileCheck(const std::string& parent, const std::string& name, const Relist& relist) {
    if (!isValidItemName(name)) return false;
    auto native = platform::toNativePath(platform::joinPath(parent, name));
    if (!native || exists(*native)) return false;
    if (!platform::createNewFile(*native)) return false;
    relist(parent);
    return true;
}

std::string readTextFile(const std::string& path) {
    auto native = platform::toNativePath(path);
    if (!native) return "";
    // Regular files only: a named pipe or a device never holds up the window.
    return platform::readFileHead(*native, 2500).valueOr("");
}

std::string readPreviewText(const std::string& path) {
    auto native = platform::toNativePath(path);
    if (!native) return "";
    return platform::readFileHead(*native, kPreviewTextBytes).valueOr("");
}
