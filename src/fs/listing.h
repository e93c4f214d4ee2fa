#pragma once
// Folder listing and sorting. Paths are Windows-form (see platform/paths.h).
#include <cstdint>
#include <string>
#include <vector>

#include "settings/config.h"
#include "util/emit.h"

// Lists `folder` (hidden entries per the settings, sorted by the saved sort) and emits
// "directory_listing" with the JSON text of the list; "[]" for every failure.
void listDirectory(Settings& s, const util::Emitter& e, const std::string& folder);

// Sub-folders only, for the download folder picker; emits "dl_directory_listing".
void listDlDirectory(Settings& s, const util::Emitter& e, const std::string& folder);
