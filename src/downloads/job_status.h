#pragma once
// The state of a download job, and the words for it that the page, the saved jobs file and the
// "download_complete" signal carry.
#include <optional>
#include <string>
#include <string_view>

enum class JobStatus {
    queued,       // waits for a free slot
    starting,     // a run was started and has not begun its transfer yet
    downloading,
    paused,
    cancelled,
    completed,    // only a history row and the signal carry it: a completed job leaves the table
    failed,
};

// "queued", "starting", "downloading", "paused", "cancelled", "completed", "failed".
std::string statusText(JobStatus s);
// The status a word names; nothing for any other text.
std::optional<JobStatus> parseStatus(std::string_view text);

// Starting or downloading: the job has a run that counts against the three at a time.
inline bool isRunning(JobStatus s) { return s == JobStatus::starting || s == JobStatus::downloading; }
