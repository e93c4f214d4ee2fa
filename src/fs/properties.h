#pragma once
// The properties dialog's facts about one item. Paths are Windows-form (see platform/paths.h).
#include <cstdint>
#include <functional>
#include <string>

// JSON text of an object with, in key order, "accessed", "attributes", "created", "is_dir",
// "item_count" (folders only), "location", "modified", "name" and "size" (for a folder, the total
// of the files anywhere below it); {"error":"not found"} when the path cannot be queried.
// A drive root is not walked: its "size" is the bytes in use on its volume, and it has no
// "item_count".
std::string getProperties(const std::string& path);

// The same facts, summing a folder's tree with `progress` told the bytes and files found so far
// after each folder; "" when `progress` answered false (the walk stopped).
std::string getProperties(const std::string& path, const std::function<bool(int64_t bytes, int64_t files)>& progress);
