// No clipboard shared with other programs at this layer: the desktop window (GTK) keeps its own,
// and browser mode runs without a display.
#include "platform/clipboard.h"

namespace platform {

bool hasSystemClipboard() { return false; }

Status putClipboardFiles(const std::vector<NativePath>&, bool) { return std::errc::not_supported; }
Result<ClipboardFiles> readClipboardFiles() { return std::errc::not_supported; }
Status putClipboardText(const std::string&) { return std::errc::not_supported; }
Result<std::string> readClipboardText() { return std::errc::not_supported; }

}  // namespace platform
