#include "platform/windows/shell_changes.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>

#include "platform/windows/text_wide.h"

namespace platform::win {
namespace {

std::wstring shellForm(const NativePath& p) {
    std::wstring w = widen(p.text());
    std::replace(w.begin(), w.end(), L'/', L'\\');
    return w;
}

}  // namespace

std::vector<ShellChange> restoreChanges(const NativePath& item, const NativePath& target, bool isDir) {
    return {{isDir ? SHCNE_RMDIR : SHCNE_DELETE, shellForm(item)},
            {isDir ? SHCNE_MKDIR : SHCNE_CREATE, shellForm(target)},
            {SHCNE_UPDATEDIR, shellForm(item.parent())}};
}

std::vector<ShellChange> removalChanges(const NativePath& item, bool isDir) {
    return {{isDir ? SHCNE_RMDIR : SHCNE_DELETE, shellForm(item)}, {SHCNE_UPDATEDIR, shellForm(item.parent())}};
}

std::vector<ShellChange> emptyingChanges(const std::vector<NativePath>& bins) {
    std::vector<ShellChange> out;
    for (const auto& b : bins) out.push_back({SHCNE_UPDATEDIR, shellForm(b)});
    return out;
}

void announce(const std::vector<ShellChange>& changes) {
    for (const auto& c : changes) SHChangeNotify(c.event, SHCNF_PATHW, c.path.c_str(), nullptr);
}

}  // namespace platform::win
