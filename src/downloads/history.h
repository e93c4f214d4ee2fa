#pragma once
// The download history and its file (".oskelifile_downloads.json" in the profile folder).
#include <string>
#include <vector>

#include "downloads/download.h"

// The exact bytes of the history file: an indented array of {"id","name","path","date"} (and
// "verified": true after a file that matched its digest), or null for an empty list.
std::string encodeHistory(const std::vector<HistItem>& items);
// A missing, unreadable or undecodable file gives an empty list.
std::vector<HistItem> decodeHistory(const std::string& text);

void loadHistory(Downloads& dl);
// Writes `bytes`, encoding number `seq` of `save`, to the state file `path` (Windows form) unless
// a newer encoding is already there (or, with `skipUnchanged`, the same bytes were written last).
// With `sync` the file is on the disk before the call returns, not only in the system's cache.
void writeInOrder(OrderedSave& save, uint64_t seq, const std::string& path, const std::string& bytes,
                  bool skipUnchanged = false, bool sync = true);
void saveHistory(Downloads& dl);
// Drops every entry whose path equals `path` exactly; saves only when something was dropped.
void removeFromHistory(Downloads& dl, const std::string& path);
