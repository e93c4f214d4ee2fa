#pragma once
// The walk behind countTree and removeTree (platform/tree.h), the same on every system: the
// system's part is how an item is described, how a folder is read and how one entry is removed.
// Only an entry described as a folder to enter is ever read; everything else is a leaf.
#include <cstdint>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/native_path.h"
#include "platform/result.h"
#include "platform/tree.h"

namespace platform::walk {

struct Entry {
    std::string name;
    bool enter = false;   // a real folder: its entries are walked; never a link
    uint64_t bytes = 0;   // what a count adds for it
    uint32_t system = 0;  // the system's own description, for its removal call
};

struct System {
    // The item at a path as itself, never followed.
    std::function<Result<Entry>(const NativePath&)> describe;
    // The entries of a folder (not "." and ".."); `sizes` false when no count needs the bytes.
    std::function<std::error_code(const NativePath& folder, bool sizes, std::vector<Entry>& out)> scan;
    // Removes one entry; a folder is empty by then.
    std::function<Status(const NativePath&, const Entry&)> remove;
};

TreeCount countTree(const System& sys, const NativePath& root, const std::function<bool()>& stop);
Status removeTree(const System& sys, const NativePath& root, const RemoveHooks& hooks);

}  // namespace platform::walk
