#include "fs/paste_item.h"

#include "fs/path_parts.h"
#include "platform/paths.h"

bool preparePasteItem(const std::string& given, const std::string& destination, PasteItem& item) {
    // "C:\a\b\.." names the folder C:\a: its own name is "a", never "..".
    const std::string source = platform::cleanPath(given);
    item.name = lastElement(source);
    if (item.name.empty() || item.name == "." || item.name == "..") return false;
    item.from = nativePath(source);
    item.dest = nativePath(destination);
    item.to = nativePath(platform::joinPath(destination, item.name));
    if (item.from.empty() || item.dest.empty() || item.to.empty()) return false;
    if (::lstat(item.from.c_str(), &item.src) != 0) return false;
    std::string parent = nativePath(parentFolder(source));
    struct stat p, d;
    item.besideItself = !parent.empty() && ::stat(parent.c_str(), &p) == 0 && ::stat(item.dest.c_str(), &d) == 0 &&
                        p.st_dev == d.st_dev && p.st_ino == d.st_ino;
    return true;
}
