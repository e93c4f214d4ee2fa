#pragma once
// Peak resident memory (VmHWM) of this process and of every process it started, directly or
// through others (WebKit's web and network processes, under bubblewrap when sandboxed), read from
// /proc while they still run; and their resident memory at that moment (VmRSS).
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

struct ProcessPeak {
    int pid = 0;
    std::string name;
    long peakKiB = 0;
    long nowKiB = 0;  // VmRSS when read
};

namespace process_memory_detail {
inline std::string statusField(int pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, field.size() + 1, field + ":") == 0) {
            size_t at = line.find_first_not_of(" \t", field.size() + 1);
            return at == std::string::npos ? "" : line.substr(at);
        }
    return "";
}
}  // namespace process_memory_detail

// This process first, then its descendants in the order /proc lists them.
inline std::vector<ProcessPeak> processTreePeaks() {
    using process_memory_detail::statusField;
    std::map<int, int> parentOf;
    if (DIR* d = opendir("/proc")) {
        while (dirent* e = readdir(d)) {
            int pid = std::atoi(e->d_name);
            if (pid > 0) parentOf[pid] = std::atoi(statusField(pid, "PPid").c_str());
        }
        closedir(d);
    }
    const int self = getpid();
    auto descends = [&](int pid) {
        for (int p = pid, hops = 0; p > 1 && hops < 64; p = parentOf.count(p) ? parentOf[p] : 0, ++hops)
            if (p == self) return true;
        return false;
    };
    std::vector<ProcessPeak> out;
    for (const auto& [pid, parent] : parentOf) {
        if (!descends(pid)) continue;
        ProcessPeak p{pid, statusField(pid, "Name"), std::atol(statusField(pid, "VmHWM").c_str()),
                      std::atol(statusField(pid, "VmRSS").c_str())};
        if (p.peakKiB == 0) continue;  // a launcher without its own memory (or gone meanwhile)
        if (pid == self) out.insert(out.begin(), p);
        else out.push_back(p);
    }
    return out;
}
