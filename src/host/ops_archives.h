#pragma once
// Page methods for zip archives: each starts one background job and returns at once, but for
// the conflict list, which answers at once.
#include <string>

#include "host/app.h"
#include "host/bind.h"
#include "host/wire_values.h"

void opCompressToZip(App& app, PathListText sources, std::string destination);
void opExtractZip(App& app, std::string archive, std::string destination);
std::string opArchiveConflicts(App& app, std::string archive, std::string destination);
void opExtractZipAsked(App& app, std::string archive, std::string destination, PasteDecisionsText answers);
bool opArchiveNeedsPassword(App& app, std::string archive);
void opExtractArchiveAsked(App& app, std::string archive, std::string destination, PasteDecisionsText answers,
                           std::string password);
void opCompressToArchive(App& app, PathListText sources, std::string destination, PackFormatText format,
                         PackLevelText level);
std::string opArchivePackFormats(App& app);
// JSON text of the archive endings this build extracts, for the page's menu.
std::string opArchiveEndings(App& app);

// Archives opened as folders (fs/archive_folders.h): the listing comes as "directory_listing".
void opListArchive(App& app, std::string place);
std::string opArchiveEntryFile(App& app, std::string place);
std::string opArchiveCopyConflicts(App& app, PathListText places, std::string destination);
std::string opArchiveCopyOut(App& app, PathListText places, std::string destination, PasteDecisionsText answers);
void opSetOpenArchivesAsFolders(App& app, bool on);
// Extraction and creation as file jobs (progress, speed, Cancel); each answers the job's id.
std::string opStartExtractJob(App& app, std::string archive, std::string destination, PasteDecisionsText answers,
                              std::string password);
std::string opStartCompressJob(App& app, PathListText sources, std::string destination, PackFormatText format,
                               PackLevelText level);
