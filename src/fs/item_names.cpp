#include "fs/item_names.h"

bool isValidItemName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.back() == ' ' || name.back() == '.') return false;
    for (char c : name) {
        // Bytes of multi-byte UTF-8 sequences are all 0x80 or above, so bytes compare safely.
        if (static_cast<unsigned char>(c) < 0x20) return false;
        if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) return false;
    }
    return true;
}
