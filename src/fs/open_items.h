#pragma once
// Opening items with their default application. Paths are Windows-form (see platform/paths.h).
#include <string>

#include "settings/config.h"
#include "util/emit.h"

// Hands a path, or the shell location "shell:RecycleBinFolder" (the trash), to the default
// application. Other shell locations are ignored. Nothing is reported.
void shellOpen(const std::string& path);

// Opens an existing item with its default application and counts the opening of a file.
// A path that does not exist gives the toast "File not found" and nothing else.
void openFile(Settings& s, const util::Emitter& e, const std::string& path);
