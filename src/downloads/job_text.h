#pragma once
// Texts of a job's row that both the job table and a run write.
#include <cstdint>
#include <string>

#include "downloads/download.h"

// The row's text of a cancelled job (the page shows it in its own language).
inline constexpr const char* kCancelledInfo = "Cancelled";
// A finished file that does not match the checksum it should have.
inline constexpr const char* kChecksumMismatch = "Checksum does not match";
// "Paused — 1.5 of 10.0 MB" from the job's figures.
std::string pausedInfo(const Download& d);
// "Failed — 1.5 of 10.0 MB downloaded": `done` of `size` bytes.
std::string failedInfo(int64_t done, int64_t size);
// Last element of a Windows path.
std::string lastPathElement(const std::string& path);
