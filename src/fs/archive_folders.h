#pragma once
// Archives opened as folders (places: fs/archive_places.h): listed read-only from their headers,
// sorted as folders are, an entry's bytes read through a copy of it, entries copied out with the
// paste's question.
#include <string>
#include <thread>
#include <vector>

#include "fs/file_jobs.h"
#include "fs/relist.h"
#include "settings/config.h"
#include "util/emit.h"

// JSON text of the entries directly inside the place, as a folder listing (fs/file_entry.h):
// each entry's path is its place, folders that only deeper names imply are listed too, sorted by
// the saved sort; "[]" for a place that names no folder of a readable archive. The archive is
// never extracted for it (a nested one is copied out first).
std::string archiveListingText(Settings& s, const std::string& place);
// Sends it as "directory_listing", the signal a folder's listing comes in.
void listArchiveFolder(Settings& s, const util::Emitter& e, const std::string& place);

// The Windows path of a copy of the file the place names, for the preview and for opening it
// with its program; "" when it names no file, or one larger than the pictures the preview
// shows (kMaxCopyBytes).
constexpr int64_t kMaxCopyBytes = 256ll * 1024 * 1024;
std::string archiveEntryFile(const std::string& place);

// The conflict list (the paste's shape) of copying the entries named by `places` (all in one
// folder of one archive) into `destination`; "[]" when they are not.
std::string archiveCopyConflicts(const std::vector<std::string>& places, const std::string& destination);
// Copies them there with the answers, as a file job (extractPicksAsked): its id. Places that are
// not all in one folder of one archive start nothing ("").
std::string copyOutOfArchive(FileJobs& jobs, const std::vector<std::string>& places, const std::string& destination,
                             const std::optional<PasteDecisions>& answers, const util::Emitter& e, Relist relist);
