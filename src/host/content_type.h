#pragma once
#include <string>

// Content type of a local picture by its extension (any case); application/octet-stream for others.
std::string contentTypeFor(const std::string& path);
