#pragma once
// One source of a paste, resolved to native paths: shared by the paste and its conflict report.
#include <string>

#include "platform/item_status.h"

struct PasteItem {
    std::string name;           // the item's own name, kept unless it must change
    platform::NativePath from;  // the source
    platform::NativePath dest;  // the destination folder
    platform::NativePath to;    // the target under the item's own name
    platform::ItemStatus src;   // the source itself; a symbolic link as itself
    bool besideItself = false;  // the destination is the folder holding the source
};

// Fills `item`; false when a path has no native form or the source does not exist.
bool preparePasteItem(const std::string& source, const std::string& destination, PasteItem& item);

// True when the status is that of a folder (by its own type: a link to one is not).
inline bool isFolder(const platform::ItemStatus& st) { return st.type == platform::ItemType::Folder; }
