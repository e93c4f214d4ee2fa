// CPU cost of one resume-file save of a twelve-range download, flushed to disk and not, for
// bench/resume_saves.sh. Usage: resume_save_cost FOLDER [COUNT]. Prints microseconds per save.
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "downloads/part_file.h"
#include "support/cpu_time.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [COUNT]\n", argv[0]);
        return 2;
    }
    std::string target = std::string(argv[1]) + "/blob.bin";
    int count = argc > 2 ? std::stoi(argv[2]) : 500;
    const int64_t total = int64_t{1} << 30;
    partInfo p{"http://127.0.0.1:18093/fast/blob.bin", total, planSegments(total)};
    for (bool durable : {true, false}) {
        double c0 = cpuSeconds();
        auto w0 = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) {
            p.Segs[i % p.Segs.size()].Done = i;
            if (!savePart(target, p, durable)) throw std::runtime_error("cannot save the resume file " + target);
        }
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        std::printf("%-9s cpu %6.1f us   wall %8.1f us per save\n", durable ? "flushed" : "unflushed",
                    (cpuSeconds() - c0) / count * 1e6, wall / count * 1e6);
    }
}
