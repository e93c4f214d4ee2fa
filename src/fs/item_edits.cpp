#include "fs/item_edits.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "fs/item_names.h"
#include "fs/path_parts.h"
#include "fs/protected_paths.h"
#include "platform/copy.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace {

bool exists(const std::string& native) {
    struct stat st;
    return ::stat(native.c_str(), &st) == 0;
}

}  // namespace

RenameOutcome renameItem(const std::string& path, const std::string& newName, const util::Emitter& e,
                         const Relist& relist) {
    if (!isValidItemName(newName)) return RenameOutcome::Invalid;
    if (isProtectedFolder(path)) {
        util::emit(e, util::Signal::ErrorToast, protectedFolderMessage("rename", path));
        return RenameOutcome::Refused;
    }
    const std::string folder = parentFolder(path);
    std::string from = nativePath(path);
    std::string to = nativePath(platform::joinPath(folder, newName));
    if (from.empty() || to.empty()) return RenameOutcome::Failed;
    if (from == to) return exists(from) ? RenameOutcome::Renamed : RenameOutcome::Failed;
    const int err = platform::renameNoReplace(from, to);
    if (err == EEXIST || err == ENOTEMPTY) return RenameOutcome::Taken;
    if (err != 0) return RenameOutcome::Failed;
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
    std::string native = nativePath(platform::joinPath(parent, name));
    if (native.empty() || exists(native)) return false;
    std::error_code ec;
    std::filesystem::create_directories(native, ec);
    if (ec) return false;
    relist(parent);
    return true;
}

bool createFileCheck(const std::string& parent, const std::string& name, const Relist& relist) {
    if (!isValidItemName(name)) return false;
    std::string native = nativePath(platform::joinPath(parent, name));
    if (native.empty() || exists(native)) return false;
    // O_EXCL: an item created in the meantime is never truncated.
    int fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    ::close(fd);
    relist(parent);
    return true;
}

std::string readTextFile(const std::string& path) {
    std::string native = nativePath(path);
    if (native.empty()) return "";
    // Regular files only: a named pipe or a device never holds up the window.
    return platform::readFileHead(native, 2500);
}
