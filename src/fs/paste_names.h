#pragma once
// The names a paste gives an item that cannot keep its own, in the manner of Windows Explorer.
#include <string>

// The name's stem and extension: a file's extension runs from its last dot ("a.tar.gz" ->
// "a.tar" + ".gz"); a folder, a name without a dot and a name whose only dot leads it
// (".bashrc") have none.
std::pair<std::string, std::string> splitName(const std::string& name, bool isFolder);

// Candidate `n` (0, 1, 2, ...) for "Keep both": "name (2).ext", "name (3).ext", ...
std::string keepBothName(const std::string& name, bool isFolder, int n);

// Candidate `n` (0, 1, 2, ...) for a copy pasted beside its original: "name - Copy.ext",
// "name - Copy (2).ext", "name - Copy (3).ext", ...
std::string copyBesideName(const std::string& name, bool isFolder, int n);
