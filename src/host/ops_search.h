#pragma once
// Page method for finding items by name below a folder.
#include <string>

#include "host/app.h"

void opSearchDirectory(App& app, std::string root, std::string query);
