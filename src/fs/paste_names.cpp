/*
 * Builds the candidate names that a paste tries in turn until one is free.
 */
#include "fs/paste_names.h"

#include <utility>

std::pair<std::string, std::string> splitName(const std::string& name, bool isFolder) {
    auto dot = name.find_last_of('.');
    if (isFolder || dot == std::string::npos || dot == 0) return {name, ""};
    return {name.substr(0, dot), name.substr(dot)};
}

std::string keepBothName(const std::string& name, bool isFolder, int n) {
    auto [stem, ext] = splitName(name, isFolder);
    // Numbering starts at 2: "a.txt" with n = 0 gives "a (2).txt".
    return stem + " (" + std::to_string(n + 2) + ")" + ext;
}

std::string copyBesideName(const std::string& name, bool isFolder, int n) {
    auto [stem, ext] = splitName(name, isFolder);
    if (n == 0) return stem + " - Copy" + ext;
    // The unnumbered name was candidate 0, so n = 1 gives "(2)".
    return stem + " - Copy (" + std::to_string(n + 1) + ")" + ext;
}
