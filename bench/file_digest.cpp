// Hashes a file as a finished download is checked (SHA-256, or SHA-256 and SHA-512 together), for
// bench/file_digest.sh. Usage: file_digest FILE [sha512]. Prints the result of the check against
// the digest given on stdin (hex), and wall and CPU seconds.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "downloads/digests.h"
#include "support/cpu_time.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [sha512] < sha256-hex\n", argv[0]);
        return 2;
    }
    std::string hex;
    std::cin >> hex;
    std::vector<ExpectedDigest> expected = linkDigests("x#sha256=" + hex);
    if (expected.empty()) {
        std::fprintf(stderr, "no sha256 on stdin\n");
        return 2;
    }
    if (argc > 2 && std::string(argv[2]) == "sha512")
        expected.push_back({platform::DigestKind::sha512, std::string(64, '\0')});  // checked, never matches
    double c0 = cpuSeconds();
    auto w0 = std::chrono::steady_clock::now();
    DigestCheck check = checkFileDigests(argv[1], expected);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    const char* verdict = check == DigestCheck::verified ? "verified" : check == DigestCheck::mismatch ? "mismatch" : "unreadable";
    std::printf("%s wall %.2f s cpu %.2f s\n", verdict, wall, cpuSeconds() - c0);
    bool wantVerified = argc <= 2;
    return (check == DigestCheck::verified) == wantVerified ? 0 : 1;
}
