#pragma once
// The peak of this process's private memory (RssAnon: its heap and anonymous mappings, without
// the pages of shared libraries and files that VmHWM also counts), sampled every few milliseconds
// by a thread of its own, as the kernel keeps no peak of it.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

class PrivatePeak {
public:
    PrivatePeak() : sampler_([this] {
        while (!stop_.load()) {
            const long now = currentKiB();
            long seen = peak_.load();
            while (now > seen && !peak_.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }) {}
    ~PrivatePeak() {
        stop_.store(true);
        sampler_.join();
    }
    long peakKiB() const { return std::max(peak_.load(), currentKiB()); }
    // Forgets the peak so far: the next peak is the one from now on.
    void restart() { peak_.store(currentKiB()); }

    static long currentKiB() {
        std::ifstream in("/proc/self/status");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("RssAnon:", 0) == 0) return std::atol(line.c_str() + 8);
        return 0;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<long> peak_{0};
    std::thread sampler_;
};
