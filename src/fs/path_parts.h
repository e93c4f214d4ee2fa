#pragma once
// The parts of a Windows-form path, as the operations name them.
#include <string>
#include <string_view>

// The folder holding the item, cleaned: "C:\a\b" -> "C:\a", "C:\a" -> "C:\", "\\server\share\a" ->
// "\\server\share"; a drive root and a share's root are their own parents. A trailing separator is
// dropped first ("C:\a\b\" -> "C:\a\b").
std::string parentFolder(std::string_view path);

// The item's own name, trailing separators ignored: "C:\a\b\" -> "b"; a drive root and a share's
// root ("\\server\share") give "\".
std::string lastElement(std::string_view path);
