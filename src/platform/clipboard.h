#pragma once
// The clipboard shared with other programs, where this layer reaches one: lists of files marked
// as copied or cut, and UTF-8 text. Each put replaces whatever the clipboard held. Where there is
// none (Linux: the desktop window has a clipboard of its own, browser mode no display) every call
// answers not_supported.
#include <string>
#include <vector>

#include "platform/native_path.h"
#include "platform/result.h"

namespace platform {

// False where the calls below answer not_supported.
bool hasSystemClipboard();

struct ClipboardFiles {
    std::vector<NativePath> files;
    bool cut = false;  // the files are to be moved by the paste, not copied
};

// Puts absolute paths on the clipboard (others are left out). An empty list empties the
// clipboard, text included, as long as it still holds what this program put there; what another
// program put there since is left alone.
Status putClipboardFiles(const std::vector<NativePath>& files, bool cut);
// The files on the clipboard; none when it holds none.
Result<ClipboardFiles> readClipboardFiles();

Status putClipboardText(const std::string& text);
// The clipboard's text; "" when it holds none.
Result<std::string> readClipboardText();

}  // namespace platform
