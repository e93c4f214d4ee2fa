#pragma once
// The resume file kept next to an unfinished segmented download: the target path + ".oskdl",
// compact JSON {"url":...,"total":...,"segs":[{"start":...,"end":...,"done":...},...]}, followed by
// "validator" when the server named one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

struct segState {
    int64_t Start = 0;
    int64_t End = 0;   // inclusive
    int64_t Done = 0;  // bytes written from Start
    bool complete() const { return Done >= End - Start + 1; }
};

struct partInfo {
    std::string URL;
    int64_t Total = 0;
    std::vector<segState> Segs;
    // The file's ETag or Last-Modified from the first answer; "" when the server sent neither.
    std::string Validator{};
};

// Number of ranges for a size: below 8 MB one, below 32 MB four, below 256 MB eight, else twelve.
int segmentCount(int64_t total);
// The ranges of a fresh start: equal parts, the last one taking the remainder.
std::vector<segState> planSegments(int64_t total);

std::string encodePart(const partInfo& p);
std::optional<partInfo> decodePart(const std::string& text);

// `nativeTarget` is the target file's native path; the resume file sits beside it.
std::string partPath(const std::string& nativeTarget);
std::optional<partInfo> loadPart(const std::string& nativeTarget);
// `durable`: flushed to disk. The saves made while a transfer runs are not (they guard against a
// killed program, whose written bytes stay in the system's cache all the same); the save that
// ends a run is.
platform::Status savePart(const std::string& nativeTarget, const partInfo& p, bool durable = true);

// Removes what an unfinished download of `url` left at `nativeTarget`: its resume file, and the
// target file itself when the download made it (`madeByJob`, or the resume file beside it is this
// download's). A file the download did not make (one that was there before) stays.
void removeUnfinishedFiles(const std::string& nativeTarget, const std::string& url, bool madeByJob);
