#pragma once
// How items are handed to the shell to go to the Recycle Bin: the operation flags, what the
// operation's progress sink decides for each item, the path form the shell's calls take, and the
// runs over a list. Pure functions: what reaches the system is decided here.
#include <windows.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::win {

// IFileOperation's flags: to the Recycle Bin, with no window of any kind (no progress, question,
// error message or "delete permanently?" warning). No FOFX_EARLYFAILURE: one item that fails
// must not stop the others.
inline constexpr DWORD kRecycleOperationFlags = FOF_ALLOWUNDO | FOF_NO_UI | FOFX_RECYCLEONDELETE;

// SHFileOperationW's flags where IFileOperation cannot be had: FOF_ALLOWUNDO, FOF_NOCONFIRMATION,
// FOF_SILENT and FOF_NOERRORUI (0x0454).
inline constexpr FILEOP_FLAGS kShellDeleteFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;

// What became of one item handed over.
enum class Recycled {
    Yes,         // it is in the Recycle Bin
    Refused,     // the Recycle Bin cannot take it; left where it is
    Failed,      // the shell could not move it
    NotReached,  // the operation ended before it came to the item
};

// The sink's answer before the shell deletes an item: go on when the shell will put it in the
// Recycle Bin (TSF_DELETE_RECYCLE_IF_POSSIBLE), else E_ABORT, as the item would be destroyed.
// A refusal ends the operation: the items after it are not reached.
HRESULT answerBeforeDelete(DWORD transferFlags);

// What the shell's report after deleting an item means: recycled only when the deletion
// succeeded and left an item in the Recycle Bin.
Recycled outcomeAfterDelete(HRESULT deleteResult, bool leftInRecycleBin);

// The form of the absolute path `full` (no "\\?\" prefix) that the shell's calls take: they take
// no "\\?\" form, so a path of MAX_PATH characters or more is given with its folder in the short
// (8.3) form `shortForm` gives for it ("" when it has none) and the item's own name as it is.
// Nothing when even that is too long.
std::optional<std::wstring> shellPathForm(const std::wstring& full,
                                          const std::function<std::wstring(const std::wstring& folder)>& shortForm);

// One shell operation over `items`; one outcome per item, in order.
using RecycleRun = std::function<std::vector<Recycled>(const std::vector<std::wstring>& items)>;

// Recycles `items` with as few runs as it takes: one for the whole list, then another for the
// items an earlier run did not reach (the operation ends at a refused item), until a run reaches
// none of the rest (those count as failed).
std::vector<Recycled> recycleInRuns(const std::vector<std::wstring>& items, const RecycleRun& run);

// SHFileOperationW's source list: each path followed by a NUL, the list by one more.
std::wstring shellSourceList(const std::vector<std::wstring>& paths);

}  // namespace platform::win
