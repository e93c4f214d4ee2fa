#pragma once
// Page methods for zip archives: each starts one background job and returns at once.
#include <string>

#include "host/app.h"

void opCompressToZip(App& app, std::string sourcesJson, std::string destination);
void opExtractZip(App& app, std::string archive, std::string destination);
