#pragma once
// One entry of the list the conflict prompt asks about (paste, extraction): the item that
// would come and the one in its way.
#include <cstdint>
#include <string>

#include "platform/item_status.h"
#include "util/json.h"

struct ConflictSide {
    bool isDir = false;
    int64_t size = 0;      // bytes, 0 for a folder
    int64_t modified = 0;  // seconds since 1970
};

ConflictSide sideOf(const platform::ItemStatus& st);

// Appends {"source", "name", "is_dir", "size", "modified", "target_is_dir", "target_size",
// "target_modified"} to the JSON array `list`; "source" is the key the answers come back under.
void addConflict(util::Json& list, const std::string& source, const std::string& name, const ConflictSide& item,
                 const ConflictSide& target);
