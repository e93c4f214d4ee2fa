#include "downloads/job_status.h"

#include <array>
#include <utility>

namespace {
constexpr std::array<std::pair<JobStatus, std::string_view>, 7> kWords{{
    {JobStatus::queued, "queued"},
    {JobStatus::starting, "starting"},
    {JobStatus::downloading, "downloading"},
    {JobStatus::paused, "paused"},
    {JobStatus::cancelled, "cancelled"},
    {JobStatus::completed, "completed"},
    {JobStatus::failed, "failed"},
}};
}  // namespace

std::string statusText(JobStatus s) {
    for (const auto& [status, word] : kWords)
        if (status == s) return std::string(word);
    return {};
}

std::optional<JobStatus> parseStatus(std::string_view text) {
    for (const auto& [status, word] : kWords)
        if (word == text) return status;
    return std::nullopt;
}
