#pragma once
// Pinned folders (stored in Config::QuickAccess) and open counts of files.
#include <string>

#include "settings/config.h"

std::string getQuickAccess(Settings& s);  // compact JSON array text, "[]" when none
void pinFolder(Settings& s, const util::Emitter& e, const std::string& path);
void unpinFolder(Settings& s, const util::Emitter& e, const std::string& path);

void loadFrequent(Settings& s);
void saveFrequent(Settings& s);
void updateFrequent(Settings& s, const util::Emitter& e, const std::string& path);
// Sends "frequent_file_updated" for the most opened file that still exists; files that are gone
// are forgotten first (and the counts saved). With none left after forgetting, the signal names
// no file; with none at all, nothing is sent.
void emitFrequent(Settings& s, const util::Emitter& e);
