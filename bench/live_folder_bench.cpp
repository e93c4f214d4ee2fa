// Cost of watching the folder shown while another program fills it: creates CREATE files in a
// folder (of 100,000 entries, say) first unwatched, then watched with the page's behaviour (every
// "folder_changed" re-lists the folder, as the page does through list_directory), and prints the
// time and CPU of both runs, the number of re-lists and the CPU of the monitor and of re-listing.
//   live_folder_bench NATIVE_FOLDER [CREATE] [PER_SECOND (0: as fast as possible)]
#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "fs/listing.h"
#include "fs/live_folder.h"
#include "platform/paths.h"

namespace {

using Clock = std::chrono::steady_clock;

double cpuMs(int who) {
    rusage u{};
    getrusage(who, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

struct Run {
    double wallMs, creatorCpuMs;
};

Run createFiles(const std::string& folder, int count, const char* prefix, int perSecond) {
    auto start = Clock::now();
    double cpu0 = cpuMs(RUSAGE_THREAD);
    for (int i = 0; i < count; ++i) {
        std::ofstream(folder + "/" + prefix + std::to_string(i) + ".new") << "x";
        if (perSecond > 0) std::this_thread::sleep_until(start + std::chrono::microseconds(1000000LL * (i + 1) / perSecond));
    }
    return {std::chrono::duration<double, std::milli>(Clock::now() - start).count(), cpuMs(RUSAGE_THREAD) - cpu0};
}

void removeCreated(const std::string& folder) {
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == ".new") std::filesystem::remove(e.path());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s NATIVE_FOLDER [CREATE]\n", argv[0]);
        return 2;
    }
    const std::string native = argv[1];
    const std::string folder = platform::toWindows(native);
    const int create = argc > 2 ? std::stoi(argv[2]) : 10000;
    const int perSecond = argc > 3 ? std::stoi(argv[3]) : 0;
    removeCreated(native);

    Run off = createFiles(native, create, "off", perSecond);
    removeCreated(native);

    Settings s;
    LiveFolder live;
    std::mutex mu;
    std::condition_variable cv;
    int signals = 0, relists = 0;
    bool done = false;
    double relistCpu = 0, relistWall = 0;
    util::Emitter e{[&](std::string script) {
        if (script.find("\"folder_changed\"") == std::string::npos) return;  // the listings themselves
        std::lock_guard lk(mu);
        ++signals;
        cv.notify_all();
    }};
    // The page: one re-list per signal, one at a time, as the UI thread would run them.
    std::thread page([&] {
        int seen = 0;
        for (;;) {
            {
                std::unique_lock lk(mu);
                cv.wait(lk, [&] { return done || signals > seen; });
                if (signals == seen && done) return;
                seen = signals;
            }
            double c0 = cpuMs(RUSAGE_THREAD);
            auto w0 = Clock::now();
            noteListed(live, folder, listDirectoryCounted(s, e, folder));
            relistWall += std::chrono::duration<double, std::milli>(Clock::now() - w0).count();
            relistCpu += cpuMs(RUSAGE_THREAD) - c0;
            ++relists;
        }
    });
    noteListed(live, folder, listDirectoryCounted(s, e, folder));  // the first listing
    if (!watchFolder(live, e, folder)) {
        std::fprintf(stderr, "cannot watch %s\n", native.c_str());
        return 1;
    }
    noteListed(live, folder, listDirectoryCounted(s, e, folder));
    const double processCpu0 = cpuMs(RUSAGE_SELF);
    Run on = createFiles(native, create, "on", perSecond);
    // Let the last change be announced and listed (at most one interval later).
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const double processCpu = cpuMs(RUSAGE_SELF) - processCpu0;
    {
        std::lock_guard lk(mu);
        done = true;
        cv.notify_all();
    }
    page.join();
    watchFolder(live, e, "");
    removeCreated(native);

    const double monitorCpu = processCpu - on.creatorCpuMs - relistCpu;
    std::printf("creating %d files, unwatched: %.0f ms wall, %.0f ms CPU\n", create, off.wallMs, off.creatorCpuMs);
    std::printf("creating %d files, watched:   %.0f ms wall, %.0f ms CPU\n", create, on.wallMs, on.creatorCpuMs);
    std::printf("folder_changed signals: %d, re-lists: %d (%.0f ms wall, %.0f ms CPU in total, %.0f ms each)\n",
                signals, relists, relistWall, relistCpu, relists ? relistWall / relists : 0.0);
    std::printf("monitor thread CPU: %.1f ms (whole process during the run: %.0f ms)\n", monitorCpu, processCpu);
    return 0;
}
