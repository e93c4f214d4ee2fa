#pragma once
// Names of single items as the user types them (rename, new folder, new file).
#include <string_view>

// False for a name Windows refuses or that would reach outside its folder: empty, "." or "..",
// holding \ / : * ? " < > | or a control character (U+0000 to U+001F), ending in a space or a
// dot, or a reserved device name (isReservedDeviceName).
bool isValidItemName(std::string_view name);

// True for a name Windows keeps for a device: CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9
// (also with the superscript digits ¹ ² ³), in any case, alone or followed by an extension, with
// spaces before the extension or dots and spaces after the name ("nul.txt", "Com1 .log",
// "LPT¹"). A file of such a name would open the device instead.
bool isReservedDeviceName(std::string_view name);
