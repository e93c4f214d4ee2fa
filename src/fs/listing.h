#pragma once
// Folder listing and sorting. Paths are Windows-form (see platform/paths.h).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fs/file_entry.h"
#include "settings/config.h"
#include "util/emit.h"

// "System Volume Information" and "$RECYCLE.BIN" under simple case folding: never listed.
bool isSkippedName(std::string_view name);

// The folder's entries in ascending byte order of names, the skipped names left out, hidden ones
// too unless `showHidden`; unsorted otherwise. Empty when the folder cannot be read completely.
std::vector<fileEntry> listDir(const std::string& folder, bool showHidden);

// Lists `folder` (hidden entries per the settings, sorted by the saved sort) and emits
// "directory_listing" with the JSON text of the list; "[]" for every failure.
void listDirectory(Settings& s, const util::Emitter& e, const std::string& folder);

// listDirectory, answering the number of entries listed.
size_t listDirectoryCounted(Settings& s, const util::Emitter& e, const std::string& folder);

// The JSON text listDirectory sends for `folder`; `count` gets the number of entries.
std::string listingText(Settings& s, const std::string& folder, size_t& count);

// The JSON text of the sub-folders of `folder` (hidden ones as the setting says), in listing order.
std::string subfoldersText(Settings& s, const std::string& folder);

// Sub-folders only, for the download folder picker; emits "dl_directory_listing".
void listDlDirectory(Settings& s, const util::Emitter& e, const std::string& folder);
