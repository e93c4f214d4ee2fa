// The name index and the search inside files, in process:
//   name_index_bench build ROOT FILE THREADS [normal]  builds the index of ROOT and saves it to FILE,
//                                                at background priority as the program does (normal: not)
//   name_index_bench load FILE                   loads it as a start does
//   name_index_bench query FILE QUERY ROUNDS     the search of the page method, ROUNDS times
//   name_index_bench contents ROOT TEXT THREADS  the search inside the files below ROOT
//   name_index_bench live FOLDER ROUNDS          a file made in the watched FOLDER: ms until found
// Each prints one line of figures. Memory is the process's resident size (VmRSS) read from /proc
// before and after, freed memory returned to the system first.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "fs/contents_search.h"
#include "fs/index_service.h"
#include "fs/name_index.h"
#include "platform/atomic_file.h"
#include "platform/file_io.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "support/process_memory.h"

namespace {

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

long residentKiB() {
    platform::releaseFreedMemory();
    return std::atol(process_memory_detail::statusField(getpid(), "VmRSS").c_str());
}

int usage(const char* self) {
    std::fprintf(
        stderr,
        "usage: %s build ROOT FILE THREADS | load FILE | query FILE QUERY ROUNDS | contents ROOT TEXT THREADS\n", self);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage(argv[0]);
    const std::string mode = argv[1];
    if (mode == "build" && argc >= 5) {
        name_index::IndexScope scope;
        scope.roots = {platform::toWindows(argv[2])};
        scope.threads = static_cast<unsigned>(std::max(1, std::stoi(argv[4])));
        scope.background = !(argc >= 6 && std::string(argv[5]) == "normal");
        if (scope.background) platform::runThisThreadInBackground();
        const long before = residentKiB();
        auto t0 = std::chrono::steady_clock::now();
        name_index::NameIndex x = name_index::buildIndex(scope);
        const double buildMs = msSince(t0);
        const long after = residentKiB();
        std::string bytes = name_index::encodeIndex(x);
        auto file = platform::NativePath::fromSystem(argv[3]);
        (void)platform::writeFileAtomic(file, bytes, false);
        const double n = static_cast<double>(x.count());
        std::printf("build: entries %zu ms %.0f resident_per_entry %.1f held_per_entry %.1f disk_per_entry %.1f\n",
                    x.count(), buildMs, (after - before) * 1024.0 / n, x.bytesHeld() / n, bytes.size() / n);
        return 0;
    }
    if (mode == "load") {
        const long before = residentKiB();
        auto t0 = std::chrono::steady_clock::now();
        auto bytes = platform::readWholeFile(platform::NativePath::fromSystem(argv[2]), int64_t{1} << 34);
        name_index::NameIndex x;
        if (!bytes || !name_index::decodeIndex(*bytes, x)) {
            std::fprintf(stderr, "cannot load %s\n", argv[2]);
            return 1;
        }
        const double loadMs = msSince(t0);
        std::string().swap(*bytes);
        const long after = residentKiB();
        std::printf("load: entries %zu ms %.1f resident_per_entry %.1f\n", x.count(), loadMs,
                    (after - before) * 1024.0 / static_cast<double>(x.count()));
        return 0;
    }
    if (mode == "query" && argc >= 5) {
        NameIndexService s;
        // Nothing to rescan: the saved index alone answers.
        s.start({}, platform::NativePath::fromSystem(argv[2]), std::chrono::hours(24), std::chrono::hours(24));
        s.waitReady();
        IndexSearchOptions o;
        o.threads = std::max(1u, platform::usableProcessors());
        const int rounds = std::max(1, std::stoi(argv[4]));
        std::vector<double> ms;
        size_t total = 0;
        for (int i = 0; i < rounds; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            IndexAnswer a = s.search(argv[3], o, 0);
            std::vector<uint32_t> order(a.hits.size());
            std::iota(order.begin(), order.end(), 0u);
            std::string json = encodeEntries(a.hits, order);
            ms.push_back(msSince(t0));
            total = a.total;
        }
        std::sort(ms.begin(), ms.end());
        auto at = [&](double q) {
            return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))];
        };
        std::printf("query: hits %zu p50 %.2f ms p95 %.2f ms threads %u\n", total, at(0.5), at(0.95), o.threads);
        s.stop();
        return 0;
    }
    if (mode == "contents" && argc >= 5) {
        ContentsLimits limits;
        limits.maxHits = SIZE_MAX;
        limits.showHidden = true;
        limits.threads = static_cast<unsigned>(std::max(1, std::stoi(argv[4])));
        size_t files = 0;
        auto t0 = std::chrono::steady_clock::now();
        searchContents(
            platform::toWindows(argv[2]), argv[3], limits, [] { return false; },
            [&](std::vector<ContentsHit>&& b) { files += b.size(); });
        std::printf("contents: files %zu ms %.0f\n", files, msSince(t0));
        return 0;
    }
    if (mode == "live" && argc >= 4) {
        NameIndexService s;
        name_index::IndexScope scope;
        scope.roots = {platform::toWindows(argv[2])};
        s.start(scope, platform::NativePath(), std::chrono::hours(24));
        while (s.generation() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        s.watch(scope.roots[0]);
        std::vector<double> ms;
        IndexSearchOptions o;
        for (int r = 0; r < std::max(1, std::stoi(argv[3])); ++r) {
            std::string name = "live-arrival-" + std::to_string(r) + ".txt";
            auto file = platform::NativePath::fromSystem(argv[2]) / name;
            auto t0 = std::chrono::steady_clock::now();
            (void)platform::writeFileAtomic(file, "x", false);
            while (s.search(name, o, 0).hits.empty()) {
                if (msSince(t0) > 10000) break;
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            ms.push_back(msSince(t0));
            platform::removeFile(file);
        }
        std::sort(ms.begin(), ms.end());
        std::printf("live: found after median %.1f ms, max %.1f ms\n", ms[ms.size() / 2], ms.back());
        s.stop();
        return 0;
    }
    return usage(argv[0]);
}
