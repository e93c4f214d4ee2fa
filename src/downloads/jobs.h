#pragma once
// The job table: adding, the queue rule, the page's commands, and the list the page draws.
#include <string>

#include "downloads/download.h"
#include "util/emit.h"

// The list of rows (jobs, then history entries) as compact JSON; "[]" when empty.
std::string downloadsJSON(Downloads& dl);
// Sends the list as "downloads_list_updated".
void emitDownloads(Downloads& dl, const util::Emitter& e);
// Starts one queued job when fewer than three are starting or downloading.
void startNextQueued(Downloads& dl, const util::Emitter& e);

void startExternalDownloadFast(Downloads& dl, const util::Emitter& e, const std::string& url,
                               const std::string& name, const std::string& folder);
void cancelDownload(Downloads& dl, const util::Emitter& e, const std::string& id);
void pauseDownload(Downloads& dl, const util::Emitter& e, const std::string& id);
void retryDownload(Downloads& dl, const util::Emitter& e, const std::string& id);
void clearCompletedDownloads(Downloads& dl, const util::Emitter& e);
// Deletes a downloaded file and forgets every job and history entry of it; returns the list.
std::string deleteFile(Downloads& dl, const util::Emitter& e, const std::string& path);

// "Paused — 1.5 of 10.0 MB" from the job's figures.
std::string pausedInfo(const Download& d);
// Last element of a Windows path.
std::string lastPathElement(const std::string& path);
