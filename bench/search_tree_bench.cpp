// Times one search walk in process: search_tree_bench ROOT QUERY [ROUNDS]. Prints the hit count
// and the median milliseconds of the walk plus the encoding of the hits.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "fs/search.h"
#include "platform/paths.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ROOT QUERY [ROUNDS]\n", argv[0]);
        return 2;
    }
    std::string root = platform::toWindows(argv[1]);
    std::string query = prepareSearchQuery(argv[2]);
    int rounds = argc > 3 ? std::stoi(argv[3]) : 7;
    SearchLimits unlimited{std::chrono::hours(1), SIZE_MAX};
    std::vector<double> ms;
    size_t hits = 0;
    for (int i = 0; i < rounds; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        std::vector<fileEntry> found = searchTree(root, query, unlimited);
        std::vector<uint32_t> order(found.size());
        std::iota(order.begin(), order.end(), 0u);
        std::string json = encodeEntries(found, order);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        hits = found.size();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("hits %zu median %.1f ms\n", hits, ms[ms.size() / 2]);
}
