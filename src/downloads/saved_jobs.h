#pragma once
// Unfinished jobs kept across runs of the program (".oskelifile_download_jobs.json" in the
// profile folder): an indented array of {"id","url","path","status","info","total","segments",
// "resumable","error","speed_limit","checksum","mismatch_from"} in queue order, or null when there
// are none. Older files leave out the last three: "speed_limit" (bytes per second) reads as none,
// "checksum" (checksumText) as none, "mismatch_from" (see Download::MismatchFrom) as "". Queued, starting, downloading, paused and
// failed jobs are kept; the next start shows them as paused rows (failed ones stay failed) with
// the progress their resume file records.
#include <string>
#include <vector>

#include "downloads/download.h"

struct SavedJob {
    std::string ID, URL, Path;
    JobStatus Status = JobStatus::paused;
    std::string Info;
    int64_t Total = 0, Segments = 0;
    bool Resumable = false;
    std::string Error;
    int64_t SpeedLimit = 0;  // the job's own limit, bytes per second
    std::string Checksum;    // checksumText of the job's expected digest, "" when none
    std::string MismatchFrom;
};

std::string encodeJobs(const std::vector<SavedJob>& jobs);
// Entries that are not objects, lack an id, a URL or a path, or name no known status are passed
// over; undecodable text gives none.
std::vector<SavedJob> decodeJobs(const std::string& text);

// Has the file written from the table on the table's own writer thread; returns at once.
void saveJobs(Downloads& dl);
// Returns once the table as it was on the call is in the file, written through to the disk
// (program exit, tests).
void flushJobs(Downloads& dl);
// Writes the file from the table as it is now, unless it already holds exactly that. Atomic
// (a crash leaves the old list or the new one); with `sync` also through the system's cache.
void writeJobsFile(Downloads& dl, bool sync = false);
// Puts the saved jobs back into the table, as the next start shows them. Jobs whose id is
// already listed, whose URL is not http or https, or whose path has no place here are left out.
void restoreJobs(Downloads& dl);
