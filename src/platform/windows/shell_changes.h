#pragma once
// What the shell is told after this program changes a Recycle Bin folder itself, so that
// Explorer's windows (its Recycle Bin among them) show the change.
#include <string>
#include <vector>

#include "platform/native_path.h"

namespace platform::win {

struct ShellChange {
    long event;         // SHCNE_*
    std::wstring path;  // the item or folder, as SHCNF_PATHW takes it
    bool operator==(const ShellChange&) const = default;
};

// A trashed item `item` moved back to `target`.
std::vector<ShellChange> restoreChanges(const NativePath& item, const NativePath& target, bool isDir);
// A trashed item `item` removed for good.
std::vector<ShellChange> removalChanges(const NativePath& item, bool isDir);
// The Recycle Bin folders `bins` emptied.
std::vector<ShellChange> emptyingChanges(const std::vector<NativePath>& bins);

// Hands the changes to SHChangeNotify.
void announce(const std::vector<ShellChange>& changes);

}  // namespace platform::win
