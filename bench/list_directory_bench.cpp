// Times listDirectory in process: from the call to the moment the signal's last part is queued,
// the way the host does it for "list_directory". Prints one line per run and the peak memory.
//   list_directory_bench NATIVE_FOLDER [RUNS] [SORT_FIELD] [SORT_DIRECTION]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "fs/listing.h"
#include "platform/paths.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s NATIVE_FOLDER [RUNS] [SORT_FIELD] [SORT_DIRECTION]\n", argv[0]);
        return 2;
    }
    const std::string folder = platform::toWindows(argv[1]);
    const int runs = argc > 2 ? std::stoi(argv[2]) : 5;
    Settings s;
    s.cfg.SortField = argc > 3 ? argv[3] : "date";
    s.cfg.SortDirection = argc > 4 ? argv[4] : "desc";

    using Clock = std::chrono::steady_clock;
    Clock::time_point queued;
    size_t bytes = 0;
    // Both hosts take the listing's text in parts as it is written: timed to the last part.
    util::Emitter e{[&](std::string script) {
                        queued = Clock::now();
                        bytes = script.size();
                    },
                    [&](std::string_view, std::string text) {
                        queued = Clock::now();
                        bytes = text.size();
                    },
                    [&](std::string_view, uint64_t, std::string part) { bytes += part.size(); },
                    [&](std::string_view, uint64_t, size_t, std::string last) {
                        queued = Clock::now();
                        bytes += last.size();
                    }};
    std::vector<double> ms;
    for (int r = 0; r < runs; ++r) {
        auto start = Clock::now();
        bytes = 0;
        listDirectory(s, e, folder);
        ms.push_back(std::chrono::duration<double, std::milli>(queued - start).count());
        std::printf("run %d: %.1f ms, signal %zu bytes\n", r + 1, ms.back(), bytes);
    }
    std::sort(ms.begin(), ms.end());
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("median %.1f ms, best %.1f ms, peak memory %ld MiB\n", ms[ms.size() / 2], ms[0], ru.ru_maxrss / 1024);
}
