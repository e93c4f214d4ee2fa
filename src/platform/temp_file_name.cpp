// The names of writeTempFile's files: the same on every system.
#include <random>

#include "platform/paths.h"
#include "platform/temp_file.h"

namespace platform {

std::optional<NativePath> tempFileCandidate(const NativePath& dir, std::string_view pattern) {
    auto star = pattern.find('*');
    if (star == std::string_view::npos) return std::nullopt;
    thread_local std::random_device rd;
    std::uniform_int_distribution<uint64_t> dist(0, 9999999999ULL);
    return dir / (std::string(pattern.substr(0, star)) + std::to_string(dist(rd)) + std::string(pattern.substr(star + 1)));
}

}  // namespace platform
