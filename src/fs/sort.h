#pragma once
// The listing's sort: by "name", "size", "type" or (any other field) date; "desc" reverses, any
// other direction is ascending; stable, and folders first in both directions.
#include <cstdint>
#include <string_view>
#include <vector>

#include "fs/file_entry.h"
#include "fs/sort_order.h"

// The order (indices into `list`) the sort gives, without moving the entries.
std::vector<uint32_t> sortOrder(const std::vector<fileEntry>& list, std::string_view field, std::string_view direction);

// Sorts the list in place.
void sortItems(std::vector<fileEntry>& list, std::string_view field, std::string_view direction);
