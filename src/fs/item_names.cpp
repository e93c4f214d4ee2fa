#include "fs/item_names.h"

#include <cctype>

namespace {

bool equalsAsciiNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A port number of COM or LPT: 1 to 9, or the superscripts ¹ ² ³ in UTF-8.
bool isPortDigit(std::string_view d) {
    if (d.size() == 1) return d[0] >= '1' && d[0] <= '9';
    return d == "\xC2\xB9" || d == "\xC2\xB2" || d == "\xC2\xB3";
}

}  // namespace

bool isReservedDeviceName(std::string_view name) {
    // Windows looks at the name up to its first dot, with the spaces before that dot dropped.
    std::string_view stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    for (std::string_view device : {"CON", "PRN", "AUX", "NUL"})
        if (equalsAsciiNoCase(stem, device)) return true;
    if (stem.size() < 4) return false;
    std::string_view head = stem.substr(0, 3);
    return (equalsAsciiNoCase(head, "COM") || equalsAsciiNoCase(head, "LPT")) && isPortDigit(stem.substr(3));
}

bool isValidItemName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.back() == ' ' || name.back() == '.') return false;
    for (char c : name) {
        // Bytes of multi-byte UTF-8 sequences are all 0x80 or above, so bytes compare safely.
        if (static_cast<unsigned char>(c) < 0x20) return false;
        if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) return false;
    }
    return !isReservedDeviceName(name);
}
