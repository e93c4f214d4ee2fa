#pragma once
// The download history and its file (".oskelifile_downloads.json" in the profile folder).
#include <string>
#include <vector>

#include "downloads/download.h"

// The exact bytes of the history file: an indented array of {"id","name","path","date"}, or null
// for an empty list.
std::string encodeHistory(const std::vector<HistItem>& items);
// A missing, unreadable or undecodable file gives an empty list.
std::vector<HistItem> decodeHistory(const std::string& text);

void loadHistory(Downloads& dl);
void saveHistory(Downloads& dl);
// Drops every entry whose path equals `path` exactly; saves only when something was dropped.
void removeFromHistory(Downloads& dl, const std::string& path);
