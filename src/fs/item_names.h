#pragma once
// Names of single items as the user types them (rename, new folder, new file).
#include <string_view>

// False for a name Windows refuses or that would reach outside its folder: empty, "." or "..",
// holding \ / : * ? " < > | or a control character (U+0000 to U+001F), or ending in a space or
// a dot.
bool isValidItemName(std::string_view name);
