#pragma once
// The properties dialog's facts about one item. Paths are Windows-form (see platform/paths.h).
#include <string>

// JSON text of an object with, in key order, "accessed", "attributes", "created", "is_dir",
// "item_count" (folders only), "location", "modified", "name" and "size" (for a folder, the total
// of the files anywhere below it); {"error":"not found"} when the path cannot be queried.
std::string getProperties(const std::string& path);
