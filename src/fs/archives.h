#pragma once
// Packing items into a zip archive and unpacking one, each job on its own background thread.
// Paths are Windows-form (see platform/paths.h). Progress and outcome reach the page as
// "error_toast" texts and one "archive_done" (success, destination path).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fs/file_jobs.h"
#include "fs/paste.h"
#include "fs/relist.h"
#include "platform/native_path.h"
#include "platform/result.h"
#include "platform/zip_archive.h"
#include "util/emit.h"

// The text trimmed of white space at both ends, cut before its first line break.
std::string firstLine(std::string_view text);

// Packs the items named by `sources` into `destination`, or, when that is empty, into "<name
// without extension>.zip" (one item) or "Archive.zip" (several) beside the first item; a taken
// name becomes "name (2).zip", "name (3).zip", .... On success the archive's folder is shown again
// through `relist`. An empty list only says "Nothing to compress". Returns the job's thread (not
// joinable when no job started).
std::thread compressToZip(std::vector<std::string> sources, const std::string& destination, const util::Emitter& e,
                          Relist relist);

// compressToZip in `format` (one of platform::packFormats) at `level`; the default name and the
// numbering keep the format's ending ("Archive (2).tar.gz"). A format this build cannot write, or
// none (a name the page sent that names no format), only toasts.
std::thread compressToArchive(std::vector<std::string> sources, const std::string& destination,
                              std::optional<platform::PackFormat> format, platform::PackLevel level,
                              const util::Emitter& e, Relist relist);

// Unpacks a ".zip" archive into `destination`, or, when that is empty, into the folder named like
// the archive without its extension (merged into when it exists). Archives whose contents would
// not fit in the free space of the destination's volume are refused (platform/zip_archive.h says
// how, and what a failed job leaves). On success the archive's folder is shown again through `relist`. Returns the job's thread (not joinable when no job started).
std::thread extractZip(const std::string& archive, const std::string& destination, const util::Emitter& e,
                       Relist relist);

// Whether the name ends in an archive ending this system extracts (platform::extractableEndings).
bool extractable(const std::string& archive);
// JSON text of those endings, lower case, for the page's menu.
std::string extractableEndingsJson();
// The name of the folder an archive is extracted into by name: its own without the archive
// ending ("work.tar.gz" gives "work").
std::string extractFolderName(const std::string& archive);

// JSON text of the conflict list (pasteConflicts' shape) of extracting the archive into
// `destination`, or, when that is empty, as "Extract here" does (see extractZipAsked): the
// archive's items whose path is taken there ("source" and "name" are the path inside the
// archive, "Work\notes.txt"). "[]" for anything that is not a readable archive.
std::string archiveConflicts(const std::string& archive, const std::string& destination);

// Unpacks an archive of any format `extractable` names into `destination`, or, when that is empty
// ("Extract here"), beside the archive when all its entries lie in one top folder (or it is one
// compressed file, x.txt.gz giving x.txt), else into a new folder named after
// the archive ("work", "work (2)", ...). Nothing there is written over unless `answers` (by
// archiveConflicts' "source") say so: an item in the way without an answer is kept beside it as
// "name (2)". The archive is first extracted whole into a hidden folder in the destination, so a
// failed extraction changes nothing there. No answers (what the page sent did not decode) start
// nothing. "archive_done" names the folder the items
// went into; on success the archive's folder is shown again through `relist`. Returns the job's
// thread (not joinable when no job started).
// `password` is for encrypted entries (platform::extractArchive says which); it is handed on and
// nowhere kept.
std::thread extractZipAsked(const std::string& archive, const std::string& destination,
                            const std::optional<PasteDecisions>& answers, const util::Emitter& e, Relist relist,
                            const std::string& password = "");

// extractZipAsked of some entries only, into `destination`: `picks` are paths inside the archive
// ("/" between parts), each put there under its own last element with everything below it (see
// platform::extractArchivePart); `file` gives the archive's file on the job's thread (a nested
// archive is copied out first), `archive` names it in messages. The conflict list is
// archiveConflicts' of those entries; "archive_done" names the destination. It runs as a file job
// of kind "extract" (startExtractJob); its id, "" when nothing started.
std::string extractPicksAsked(FileJobs& jobs, std::function<platform::Result<platform::NativePath>()> file,
                              const std::string& archive, std::vector<std::string> picks,
                              const std::string& destination, const std::optional<PasteDecisions>& answers,
                              const util::Emitter& e, Relist relist);

// compressToArchive and extractZipAsked (with `password` as extractArchiveAsked's) as file jobs:
// the same work and the same toasts and "archive_done", with "file_job_progress" of kind
// "compress" (the sources' bytes read) or "extract" (the archive's bytes read), Cancel through
// cancelFileJob (a cancelled job leaves nothing: no archive, nothing extracted), and
// "file_job_done". The job's id; "" when nothing started.
std::string startCompressJob(FileJobs& jobs, std::vector<std::string> sources, const std::string& destination,
                             std::optional<platform::PackFormat> format, platform::PackLevel level,
                             const util::Emitter& e, Relist relist);
std::string startExtractJob(FileJobs& jobs, const std::string& archive, const std::string& destination,
                            const std::optional<PasteDecisions>& answers, const std::string& password,
                            const util::Emitter& e, Relist relist);

// Whether the archive holds entries that only a password opens (platform::needsPassword).
bool archiveNeedsPassword(const std::string& archive);
