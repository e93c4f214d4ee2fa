#include "downloads/job_text.h"

#include <cstdio>

namespace {
constexpr double kMB = 1048576.0;
}

std::string pausedInfo(const Download& d) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "Paused \u2014 %.1f of %.1f MB", d.Done / kMB, d.Total / kMB);
    return buf;
}

std::string failedInfo(int64_t done, int64_t size) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "Failed \u2014 %.1f of %.1f MB downloaded", done / kMB, size / kMB);
    return buf;
}

std::string lastPathElement(const std::string& path) {
    auto sep = path.find_last_of("\\/");
    return sep == std::string::npos ? path : path.substr(sep + 1);
}
