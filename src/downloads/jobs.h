#pragma once
// The job table: adding, the queue rule, the page's commands, and the list the page draws.
#include <memory>
#include <string>
#include <vector>

#include "downloads/download.h"
#include "downloads/job_text.h"
#include "util/emit.h"

// The list of rows (jobs, then history entries) as compact JSON; "[]" when empty.
std::string downloadsJSON(Downloads& dl);
// Sends the list as "downloads_list_updated".
void emitDownloads(Downloads& dl, const util::Emitter& e);
// Starts the first queued job (in queue order) when the queue is not held and fewer than
// `maxActive` jobs are starting or downloading; false when it started none.
bool startNextQueued(Downloads& dl, const util::Emitter& e);
// Starts queued jobs until every free place is taken.
void fillQueue(Downloads& dl, const util::Emitter& e);
// The jobs of the table in queue order. The caller holds dlMu.
std::vector<std::shared_ptr<Download>> jobsInQueueOrderLocked(const Downloads& dl) REQUIRES(dl.dlMu);
// Marks a queued job as starting and counts its run; false (nothing changed) when the job is not
// queued or the table is closing. The caller holds dlMu and then calls runStartedJob without it.
bool startJobLocked(Downloads& dl, const std::shared_ptr<Download>& job) REQUIRES(dl.dlMu);
void runStartedJob(Downloads& dl, const util::Emitter& e, const std::shared_ptr<Download>& job);

// Adds a job for `url` saved as `name` in `folder`, and answers the file name it got: the name
// itself, or the next free "name (1).ext", "name (2).ext", ... when a file that is not an
// unfinished download of this URL is in the way or another job waits to write there. "" when no
// job was added (the reason goes out as an error toast).
// `expected`: digests the finished file must match.
std::string startExternalDownloadFast(Downloads& dl, const util::Emitter& e, const std::string& url,
                                      const std::string& name, const std::string& folder,
                                      const std::vector<ExpectedDigest>& expected = {});
// The file name a download of `url` added now with this name and folder would get; "" when it
// would be refused for its name.
std::string getFreeDownloadName(Downloads& dl, const std::string& folder, const std::string& name,
                                const std::string& url);
void cancelDownload(Downloads& dl, const util::Emitter& e, const std::string& id);
void pauseDownload(Downloads& dl, const util::Emitter& e, const std::string& id);
void retryDownload(Downloads& dl, const util::Emitter& e, const std::string& id);
void clearCompletedDownloads(Downloads& dl, const util::Emitter& e);
// Sends a downloaded file to the trash and forgets its history entries and one job of it (a
// stopped or finished one before a running one); returns the list. A file that another job of
// the table still has as its target stays where it is. When the trash refuses the file, nothing
// changes but an error toast.
std::string deleteFile(Downloads& dl, const util::Emitter& e, const std::string& path);
// The same for the one row `id` (a job, else a history entry): "recycled" when its file went to
// the trash, "removed" when there was no file of its own to move, "" when nothing changed (no
// such row, or the trash refused the file, with an error toast).
std::string deleteDownload(Downloads& dl, const util::Emitter& e, const std::string& id);
// Takes the row `id` off the list and leaves its files on disk; a job still running is stopped
// as a cancel stops it. False when there is no such row.
bool removeDownload(Downloads& dl, const util::Emitter& e, const std::string& id);
