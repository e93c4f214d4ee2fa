#pragma once
// Copy and move of the page's paste. Paths are Windows-form (see platform/paths.h).
#include <functional>
#include <string>

// Copies a file or a whole folder (recursive, links inside not followed; an existing folder of
// that name receives the tree merged into it). 0 or an errno value; the first error stops.
int copyPath(const std::string& nativeSource, const std::string& nativeTarget);

// Copies ("copy") or moves ("cut") every source of the JSON text array into `destination`, under
// its own name, and answers how many succeeded. A move is a rename, or across volumes a copy that
// deletes the source only after the copy completed. An item is never copied or moved onto
// itself, nor a folder into itself or one of its sub-folders: such items fail and are left as
// they were. After a "cut" `emptyClipboard` is called, whatever the count. Text that is not an
// array of texts, or any other operation, answers 0 and touches nothing.
int64_t pasteFiles(const std::string& sourcesJson, const std::string& operation,
                   const std::string& destination, const std::function<void()>& emptyClipboard);
