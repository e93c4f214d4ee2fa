#pragma once
// The page's control of the queue as a whole and of a job's place and speed in it.
#include <cstdint>
#include <string>

#include "downloads/download.h"
#include "util/emit.h"

// The most jobs that start or download at once.
constexpr int kMinActiveDownloads = 1;
constexpr int kMaxActiveDownloads = 16;

// Puts job `id` just before job `beforeId` in the queue ("" or an unknown id: at its end). False
// when there is no job `id`.
bool moveDownload(Downloads& dl, const util::Emitter& e, const std::string& id, const std::string& beforeId);
// Starts a queued job at once, whatever the number running and even while the queue is held.
// False when there is no such job or it is not queued.
bool startDownloadNow(Downloads& dl, const util::Emitter& e, const std::string& id);
// Held: no queued job starts by itself and every running job that can pause is paused. Released:
// the paused jobs are queued again, in queue order, and the free places fill.
void setQueueHeld(Downloads& dl, const util::Emitter& e, bool held);
// How many jobs may run at once (kept within the bounds above); more start at once when there
// is room for them now.
void setMaxActive(Downloads& dl, const util::Emitter& e, int64_t n);
// Job `id`'s own speed limit, bytes per second (0 or less: none), also while it runs. False when
// there is no such job.
bool setJobSpeedLimit(Downloads& dl, const util::Emitter& e, const std::string& id, int64_t bytesPerSecond);
